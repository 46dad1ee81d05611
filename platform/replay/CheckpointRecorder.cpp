/*
 * Turns successive snapshots into a chain of differences. Entities are matched by handle against
 * known_, which holds their full hashes from the last call, and are named in the output by ids
 * counted in order of first appearance. CheckpointVerifier counts the same way, so a checkpoint
 * has meaning only after those before it.
 */
#include "platform/replay/CheckpointRecorder.h"

#include <algorithm>

namespace platform {

Checkpoint CheckpointRecorder::record(const StateSnapshot& now) {
    Checkpoint c;
    c.stateHash = now.stateHash();
    ++pass_;
    for (const StateSnapshot::Entity& e : now.entities()) {
        auto it = known_.find(e.handle);
        if (it == known_.end()) {
            Known k;
            k.id = nextId_++;
            k.hash = e.hash;
            k.parts = e.parts;
            k.seen = pass_;
            known_.emplace(e.handle, std::move(k));
            // No id is written here: the position in the list implies it, so the entities' order
            // matters.
            Checkpoint::Appeared a;
            a.digest = StateSnapshot::digest16(e.hash);
            a.parts.reserve(e.parts.size());
            for (std::uint64_t p : e.parts) {
                a.parts.push_back(StateSnapshot::digest16(p));
            }
            c.appeared.push_back(std::move(a));
            continue;
        }
        Known& k = it->second;
        k.seen = pass_;
        if (k.hash == e.hash) {
            continue;
        }
        Checkpoint::Change ch;
        ch.id = k.id;
        ch.digest = StateSnapshot::digest16(e.hash);
        for (std::size_t i = 0; i < e.parts.size(); ++i) {
            // A part beyond the end of the old list counts as changed.
            if (i >= k.parts.size() || k.parts[i] != e.parts[i]) {
                ch.parts.emplace_back(static_cast<std::uint32_t>(i),
                                      StateSnapshot::digest16(e.parts[i]));
            }
        }
        k.hash = e.hash;
        k.parts = e.parts;
        c.changed.push_back(std::move(ch));
    }
    for (auto it = known_.begin(); it != known_.end();) {
        if (it->second.seen != pass_) {
            c.gone.push_back(it->second.id);
            it = known_.erase(it);
        } else {
            ++it;
        }
    }
    // known_ iterates in no fixed order, while ReplayCodec stores gaps between ascending ids and
    // CheckpointVerifier searches the gone list by halves.
    std::sort(c.gone.begin(), c.gone.end());
    std::sort(c.changed.begin(), c.changed.end(),
              [](const Checkpoint::Change& a, const Checkpoint::Change& b) { return a.id < b.id; });
    return c;
}

}  // namespace platform
