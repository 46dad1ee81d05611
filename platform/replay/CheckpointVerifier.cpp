/*
 * Rebuilds the recorder's table from its checkpoints and holds the live snapshot against it.
 * check() first applies the recorded differences (new objects, lost ones, changed digests) to
 * ids_, which maps handles to ids, and known_, which maps ids to expected digests. Only then does
 * it compare the whole state and look for the object to name. Checkpoints must come in recorded
 * order, one call each, because ids are counted on both sides and not stored.
 */
#include "platform/replay/CheckpointVerifier.h"

#include <algorithm>

namespace platform {
namespace {

std::string differs(const StateSnapshot& s, const StateSnapshot::Entity& e,
                    std::optional<std::size_t> part) {
    // An entity without an object stands for the globals, so the message names the part alone.
    if (e.object == nullptr) {
        return (part ? s.partName(e, *part) : std::string("a global value")) + " differs";
    }
    return "object \"" + s.entityName(e) + "\" differs (" +
           (part ? s.partName(e, *part) : std::string("something it holds")) + ")";
}

}  // namespace

std::optional<std::string> CheckpointVerifier::check(const Checkpoint& recorded,
                                                     const StateSnapshot& now) {
    ++pass_;
    std::optional<std::string> problem;
    // Keeps the first problem only; the steps below still run, so that the tables take in the
    // whole checkpoint.
    auto note = [&](std::string what) {
        if (!problem) {
            problem = std::move(what);
        }
    };

    // Objects met for the first time take the next ids, in the world's order, as they did in
    // the recording.
    std::size_t fresh = 0;
    std::vector<const StateSnapshot::Entity*> live;
    live.reserve(now.entities().size());
    for (const StateSnapshot::Entity& e : now.entities()) {
        auto it = ids_.find(e.handle);
        if (it != ids_.end()) {
            known_[it->second].seen = pass_;
            live.push_back(&e);
            continue;
        }
        Known k;
        k.handle = e.handle;
        k.name = now.entityName(e);
        // The n-th unknown handle is paired with the n-th recorded appearance: with ids 0 to 4
        // given out, the first new entity becomes id 5 and takes appeared[0]. One without a
        // partner stays out of live, as there are no digests to compare it with.
        if (fresh < recorded.appeared.size()) {
            k.expected = recorded.appeared[fresh].digest;
            k.parts = recorded.appeared[fresh].parts;
            live.push_back(&e);
        } else {
            note(e.object ? "object \"" + now.entityName(e) +
                                "\" is in the replay but not in the recording"
                          : std::string("the globals are missing from the recording"));
        }
        k.seen = pass_;
        const std::uint32_t id = nextId_++;
        ids_.emplace(e.handle, id);
        known_.emplace(id, std::move(k));
        ++fresh;
    }
    if (fresh < recorded.appeared.size()) {
        note(std::to_string(recorded.appeared.size() - fresh) +
             " object(s) appeared in the recording that the replay does not have");
    }

    // Objects gone: the same ones in both.
    std::vector<std::uint32_t> goneHere;
    // Entries the loop above did not stamp with this pass have left the replay.
    for (const auto& [id, k] : known_) {
        if (k.seen != pass_) {
            goneHere.push_back(id);
        }
    }
    std::sort(goneHere.begin(), goneHere.end());
    if (goneHere != recorded.gone) {
        for (std::uint32_t id : goneHere) {
            if (!std::binary_search(recorded.gone.begin(), recorded.gone.end(), id)) {
                note("object \"" + known_[id].name +
                     "\" is gone in the replay but not in the "
                     "recording");
                break;
            }
        }
        for (std::uint32_t id : recorded.gone) {
            if (!std::binary_search(goneHere.begin(), goneHere.end(), id)) {
                auto it = known_.find(id);
                note(it == known_.end()
                         ? std::string("the recording lost an object the replay never had")
                         : "object \"" + it->second.name +
                               "\" is still there in the replay; the recording lost it");
                break;
            }
        }
    }
    for (std::uint32_t id : goneHere) {
        // The handle is read from known_ before the entry goes; both maps lose the object
        // together.
        ids_.erase(known_[id].handle);
        known_.erase(id);
    }
    for (std::uint32_t id : recorded.gone) {
        if (auto it = known_.find(id); it != known_.end()) {
            ids_.erase(it->second.handle);
            known_.erase(it);
        }
    }

    for (const Checkpoint::Change& ch : recorded.changed) {
        auto it = known_.find(ch.id);
        if (it == known_.end()) {
            note("the recording changed an object the replay does not have");
            continue;
        }
        it->second.expected = ch.digest;
        // Only parts listed as changed are replaced; the others keep the digest last recorded for
        // them, which the comparison below relies on.
        for (const auto& [part, digest] : ch.parts) {
            if (part >= it->second.parts.size()) {
                it->second.parts.resize(part + 1);
            }
            it->second.parts[part] = digest;
        }
    }

    // The 64-bit hash decides. The 16-bit digests further down only help to find the place, since
    // different values can share one.
    if (recorded.stateHash == now.stateHash() && !problem) {
        return std::nullopt;
    }
    if (problem) {
        return problem;
    }
    for (const StateSnapshot::Entity* e : live) {
        // Both lookups find an entry: a live object dropped by the recording has already set a
        // problem and returned above.
        const Known& k = known_[ids_[e->handle]];
        if (StateSnapshot::digest16(e->hash) == k.expected) {
            continue;
        }
        for (std::size_t i = 0; i < e->parts.size() && i < k.parts.size(); ++i) {
            if (k.parts[i] != StateSnapshot::digest16(e->parts[i])) {
                return differs(now, *e, i);
            }
        }
        // The object's digest differs but no compared part does, for example when one side has
        // more parts.
        return differs(now, *e, std::nullopt);
    }
    // Reached when the live digests all agree although the state hashes do not, as a 16-bit
    // collision can cause.
    return std::string("the state differs, but no single object could be named");
}

}  // namespace platform
