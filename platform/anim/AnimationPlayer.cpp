/*
 * Plays clips and blends on a tree of scene objects. loaded builds the clip list from the sources,
 * resolveBlends adds the blends, and bind ties tracks to nodes and skins to joints. play,
 * crossFade and stop edit a list of weighted layers; advance moves their times and weights and
 * calls evaluate, which mixes them into one value per channel and writes it to the nodes.
 * poseSkins reads those nodes to fill the renderers' joint matrices. Layers refer to motions by
 * index, so after a new clip list refresh drops them and asks for a new bind.
 */
#include "platform/anim/AnimationPlayer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/AnimationModule.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelRig.h"

namespace platform {
namespace {

// Fades add up in small float steps and may stop just short of 1; a weight from here on counts as
// full.
constexpr float kFull = 1 - 1e-5f;

std::filesystem::path contentDir() {
    Engine* e = Engine::tryCurrent();
    return e ? e->contentDir() : std::filesystem::path();
}

// Node placements and bind matrices are affine (bottom row 0 0 0 1): their products skip the
// general 4x4 one, which is most of what posing a skin costs.
glm::mat4 affine(const glm::mat4& a, const glm::mat4& b) {
    glm::mat4 r;
    for (int c = 0; c < 4; ++c) {
        const glm::vec4& bc = b[c];
        for (int i = 0; i < 3; ++i) {
            r[c][i] = a[0][i] * bc.x + a[1][i] * bc.y + a[2][i] * bc.z + (c == 3 ? a[3][i] : 0.0f);
        }
        r[c][3] = c == 3 ? 1.0f : 0.0f;
    }
    return r;
}

// Translation * rotation * scale, as Node::localMatrix, written out.
glm::mat4 trs(const glm::vec3& t, const glm::quat& q, const glm::vec3& s) {
    // `q` must have unit length. A quarter turn about z (z = w = 0.7071) gives zz = wz = 1, so the
    // x axis becomes (0, 1, 0) and the y axis (-1, 0, 0), each times its scale.
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    glm::mat4 m;
    m[0] = glm::vec4((1 - yy - zz) * s.x, (xy + wz) * s.x, (xz - wy) * s.x, 0);
    m[1] = glm::vec4((xy - wz) * s.y, (1 - xx - zz) * s.y, (yz + wx) * s.y, 0);
    m[2] = glm::vec4((xz + wy) * s.z, (yz - wx) * s.z, (1 - xx - yy) * s.z, 0);
    m[3] = glm::vec4(t, 1);
    return m;
}

glm::mat4 localOf(const Node& n) {
    return trs(n.localPosition(), n.localRotation(), n.localScale());
}

glm::vec4 valueOf(const Node& n, AnimationClip::Property p) {
    switch (p) {
        case AnimationClip::Property::Position:
            return glm::vec4(n.localPosition(), 0);
        case AnimationClip::Property::Rotation: {
            const glm::quat& q = n.localRotation();
            return glm::vec4(q.x, q.y, q.z, q.w);
        }
        case AnimationClip::Property::Scale:
            return glm::vec4(n.localScale(), 0);
    }
    return glm::vec4(0);
}

}  // namespace

void AnimationPlayer::describe(TypeInfo<AnimationPlayer>& t) {
    t.field("source", &AnimationPlayer::source)
        .field("clips", &AnimationPlayer::clips)
        .field("speed", &AnimationPlayer::speed)
        .field("playAutomatically", &AnimationPlayer::playAutomatically)
        .operation("play", &AnimationPlayer::play)
        .operation("stop", &AnimationPlayer::stop);
}

void AnimationPlayer::reportOnce(const std::string& key, const std::string& message) const {
    if (reported_.insert(key).second) {
        Log::warning("ANIM: \"" + object().path() + "\": " + message);
    }
}

const std::vector<std::shared_ptr<const AnimationSource>>& AnimationPlayer::sources() const {
    return loaded().sources;
}

// Builds the clip list on first use and again when `source` differs from the one it was built
// from. A change to `clips` alone is not noticed; that takes a reload. After a rebuild, references
// and indices into the old list are no longer valid.
AnimationPlayer::Loaded& AnimationPlayer::loaded() const {
    if (loaded_ && loaded_->source == source) {
        return *loaded_;
    }
    // Assigned rather than emplaced: clang 16 cannot tell that a member struct with default
    // member initialisers is default-constructible from inside the class that declares it.
    loaded_ = Loaded{};
    Loaded& l = *loaded_;
    l.source = source;
    l.generation = ++loads_;
    const std::filesystem::path content = contentDir();
    auto get = [&](const std::string& name) -> std::shared_ptr<const AnimationSource> {
        for (const auto& s : l.sources) {
            if (s->name == name) {
                return s;
            }
        }
        std::string error;
        if (!AnimationLibrary::validName(name, &error)) {
            reportOnce("source:" + name, error);
            return nullptr;
        }
        // A file that cannot be read has been reported by the library, once for everyone.
        auto s = AnimationLibrary::instance().get(content, name, error);
        if (s) {
            l.sources.push_back(s);
        }
        return s;
    };
    // A name that exists is overwritten in place, so an entry in `clips` can replace or retune a
    // clip of the main source without moving its index.
    auto put = [&](const std::string& name, std::shared_ptr<const AnimationClip> data, bool loop,
                   float clipSpeed) {
        for (Clip& c : l.clips) {
            if (c.name == name) {
                c.data = std::move(data);
                c.loop = loop;
                c.speed = clipSpeed;
                return;
            }
        }
        l.clips.push_back(Clip{name, std::move(data), loop, clipSpeed, {}});
    };
    std::shared_ptr<const AnimationSource> main = source.empty() ? nullptr : get(source);
    if (main) {
        for (const auto& c : main->clips) {
            put(c->name, c, c->loop, 1);
        }
        if (main->clips.empty()) {
            reportOnce("empty:" + source, "\"" + source + "\" has no animations");
        }
    }
    for (const auto& [name, options] : clips.entries) {
        std::shared_ptr<const AnimationSource> from =
            options.source.empty() ? main : get(options.source);
        if (!from) {
            if (options.source.empty() && source.empty()) {
                reportOnce("clip:" + name, "clip \"" + name + "\" has no source (set \"source\")");
            }
            continue;
        }
        // An entry "run" with `from` set to "Sprint" plays the animation "Sprint" under the name
        // "run".
        const std::string wanted = options.from.empty() ? name : options.from;
        std::shared_ptr<const AnimationClip> data = from->find(wanted);
        if (!data) {
            reportOnce("clip:" + name, "clip \"" + name + "\": \"" + from->name +
                                           "\" has no animation \"" + wanted +
                                           "\" (it has: " + from->clipList() + ")");
            continue;
        }
        put(name, data, options.loop.value_or(data->loop), options.speed);
    }
    // Motion i stands for clip i, and resolveBlends appends the blends after them. findMotion and
    // clipTime use a clip's index as its motion index and would break if this order changed.
    for (std::size_t i = 0; i < l.clips.size(); ++i) {
        l.motions.push_back(Motion{l.clips[i].name, static_cast<int>(i), -1});
    }
    return l;
}

// Builds the clip list again from the current `source` and `clips`. The new generation makes
// refresh stop what plays; the nodes keep their pose.
void AnimationPlayer::reload() {
    loaded_.reset();
    refresh();
}

// Anything about to use the layers comes through here first. A const query may already have
// rebuilt the list through loaded, and only this step then drops the layers that index the old
// one.
AnimationPlayer::Loaded& AnimationPlayer::refresh() {
    Loaded& l = loaded();
    if (l.generation != playing_) {
        // New clips (the source changed): what played refers to the old ones.
        playing_ = l.generation;
        layers_.clear();
        heldWeight_ = heldFade_ = 0;
        bound_ = false;
    }
    return l;
}

// Runs once per loaded list and before motions are looked up, since findMotion sees only the
// blends already added.
void AnimationPlayer::resolveBlends() {
    Loaded& l = loaded();
    if (l.blendsResolved) {
        return;
    }
    l.blendsResolved = true;
    std::string clipList;
    for (const Clip& c : l.clips) {
        clipList += (clipList.empty() ? "" : ", ") + c.name;
    }
    for (BlendState& state : blendStates()) {
        Blend b;
        b.state = std::move(state);
        const std::string name = b.state.blend.name;
        for (const AnimationBlend::Entry& e : b.state.blend.entries) {
            int clip = findClip(e.clip);
            if (clip < 0) {
                reportOnce("blend:" + name + ":" + e.clip,
                           "blend \"" + name + "\" names clip \"" + e.clip +
                               "\", which this object does not have (clips: " +
                               (clipList.empty() ? "none" : clipList) + ")");
            }
            // A missing clip stays as -1, so that b.clips keeps lining up with the entries and
            // their weights. evaluate skips it, and the remaining clips make up the pose.
            b.clips.push_back(clip);
        }
        if (findClip(name) >= 0) {
            reportOnce("shadow:" + name,
                       "blend \"" + name + "\" has the name of a clip; that name plays the blend");
        }
        l.blends.push_back(std::move(b));
        l.motions.push_back(Motion{name, -1, static_cast<int>(l.blends.size() - 1)});
    }
}

int AnimationPlayer::findClip(const std::string& name) const {
    const Loaded& l = loaded();
    for (std::size_t i = 0; i < l.clips.size(); ++i) {
        if (l.clips[i].name == name) {
            return static_cast<int>(i);
        }
    }
    // The source's looser matches ("Idle" for "idle", "walk" for "Armature|Walk").
    for (const auto& s : l.sources) {
        if (auto data = s->find(name)) {
            for (std::size_t i = 0; i < l.clips.size(); ++i) {
                // A clip found by a looser match counts only under the name its source gave it,
                // not under one given by an entry in `clips`.
                if (l.clips[i].data == data && l.clips[i].name == data->name) {
                    return static_cast<int>(i);
                }
            }
        }
    }
    return -1;
}

int AnimationPlayer::findMotion(const std::string& name) const {
    const Loaded& l = loaded();
    // Starting past the clips searches the blends first, so a blend hides a clip of the same name.
    for (std::size_t i = l.clips.size(); i < l.motions.size(); ++i) {
        if (l.motions[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return findClip(name);  // clip motions come first, in clip order
}

bool AnimationPlayer::warnMissingMotion(const std::string& name) const {
    const Loaded& l = loaded();
    std::string names;
    for (const Motion& m : l.motions) {
        names += (names.empty() ? "" : ", ") + m.name;
    }
    reportOnce("motion:" + name, std::string("no ") +
                                     (l.blends.empty() ? "clip" : "clip or blend") + " \"" + name +
                                     "\" (it has: " + (names.empty() ? "none" : names) + ")");
    return false;
}

int AnimationPlayer::requestMotion(const std::string& name) {
    refresh();
    resolveBlends();
    // Set even if the name turns out to be missing: a request made before awake keeps awake from
    // starting the default motion.
    requested_ = true;
    const int m = findMotion(name);
    if (m < 0) {
        warnMissingMotion(name);
    }
    return m;
}

void AnimationPlayer::play(const std::string& name) {
    const int m = requestMotion(name);
    if (m < 0) {
        return;
    }
    Layer keep{m, 0, 1, 0, true, false};
    for (const Layer& l : layers_) {
        if (l.motion == m && !l.ended) {
            keep.time = l.time;  // already playing: no rewind
        }
    }
    layers_.assign(1, keep);
    heldWeight_ = heldFade_ = 0;
    // Makes the next advance write the pose even while the game is paused and the time step is 0.
    dirty_ = true;
}

// Brings the motion up to full weight over `seconds` while everything else goes down to nothing. A
// duration that is zero, negative, NaN or infinite switches at once through play, so the divisions
// below never see it.
void AnimationPlayer::crossFade(const std::string& name, float seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        play(name);
        return;
    }
    const int m = requestMotion(name);
    if (m < 0) {
        return;
    }
    // A layer that has played out is passed over, so its motion starts again from 0 in a new layer
    // while the old one fades out in its last pose.
    int found = -1;
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        if (layers_[i].motion == m && !layers_[i].ended) {
            found = static_cast<int>(i);
        }
    }
    if (found >= 0 && layers_[static_cast<std::size_t>(found)].target) {
        return;  // playing or fading in already: it goes on
    }
    // captureHeld stores into the channels, which exist only once bind has run.
    if (!bound_) {
        bind();
    }
    float total = heldWeight_;
    for (const Layer& l : layers_) {
        total += l.weight;
    }
    // If nothing has played, total is 0 and the held pose takes the full weight of 1. A pose that
    // is already held is kept and not captured again.
    if (heldWeight_ <= 0 && total < kFull) {
        // Part of the pose is not any clip's (nothing played yet, or a clip played out): fade
        // out of the pose as it stands.
        captureHeld();
        heldWeight_ = 1 - total;
    }
    // Everything fades out over the same time, so the weights keep adding up to one.
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        if (static_cast<int>(i) != found) {
            layers_[i].target = false;
            // Take clip A at 0.4, a held pose at 0.6 and a 0.5 s fade to B: the rates are -0.8,
            // -1.2 and +2 a second, which add up to 0.
            layers_[i].fade = -layers_[i].weight / seconds;
        }
    }
    heldFade_ = -heldWeight_ / seconds;
    if (found >= 0) {
        Layer& l = layers_[static_cast<std::size_t>(found)];
        // A layer on its way out turns round from its present weight and time: at weight 0.3 and
        // with 0.5 s given, its rate becomes 0.7 / 0.5 = 1.4 a second.
        l.target = true;
        l.fade = (1 - l.weight) / seconds;
    } else {
        layers_.push_back(Layer{m, 0, 0, 1 / seconds, true, false});
    }
    dirty_ = true;
}

// With no layers evaluate has nothing to write, so the nodes stay in their last pose and game code
// can move them.
void AnimationPlayer::stop() {
    requested_ = true;
    layers_.clear();
    heldWeight_ = heldFade_ = 0;
}

bool AnimationPlayer::isPlaying(const std::string& name) const {
    int m = findMotion(name);
    for (const Layer& l : layers_) {
        if (l.motion == m && !l.ended) {
            return true;
        }
    }
    return false;
}

bool AnimationPlayer::isPlaying() const {
    for (const Layer& l : layers_) {
        if (!l.ended) {
            return true;
        }
    }
    return false;
}

bool AnimationPlayer::hasClip(const std::string& name) const {
    return findClip(name) >= 0;
}

float AnimationPlayer::clipLength(const std::string& name) const {
    int c = findClip(name);
    if (c < 0) {
        warnMissingMotion(name);
        return 0;
    }
    return loaded().clips[static_cast<std::size_t>(c)].data->length;
}

// Seconds into the clip's own layer; when two layers play it, the later added one wins. A clip
// that runs only inside a blend gives 0.
float AnimationPlayer::clipTime(const std::string& name) const {
    int m = findClip(name);
    float t = 0;
    for (const Layer& l : layers_) {
        if (m >= 0 && l.motion == m) {
            t = l.time;
        }
    }
    return t;
}

// The share from the last evaluate, with the clip's parts in blends included. The size check
// covers a clip list rebuilt since then, or a player that has not been evaluated yet.
float AnimationPlayer::clipWeight(const std::string& name) const {
    int c = findClip(name);
    return c >= 0 && static_cast<std::size_t>(c) < clipWeights_.size()
               ? clipWeights_[static_cast<std::size_t>(c)]
               : 0.0f;
}

std::vector<std::string> AnimationPlayer::clipNames() const {
    std::vector<std::string> names;
    for (const Clip& c : loaded().clips) {
        names.push_back(c.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// bind creates missing model nodes at this point, even if nothing is going to play. The default
// motion starts only if no play, crossFade or stop came before.
void AnimationPlayer::awake() {
    refresh();
    resolveBlends();
    bind();
    if (!requested_) {
        std::string first = defaultMotion();
        if (!first.empty()) {
            play(first);
        }
    }
}

void AnimationPlayer::onEnable() {
    if (auto* m = engine().module<AnimationModule>()) {
        m->add(*this);
    }
}

// Only the registration ends: layers keep their times and weights, and playback goes on from there
// once the player is enabled again.
void AnimationPlayer::onDisable() {
    if (auto* m = engine().module<AnimationModule>()) {
        m->remove(*this);
    }
}

// Finds the object's slot or appends one. The parent is looked up among the slots already present,
// so its index is lower than the child's and poseSkins can work through the list once, front to
// back.
int AnimationPlayer::slotFor(SceneObject& o) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].object.get() == &o) {
            return static_cast<int>(i);
        }
    }
    Slot s;
    s.object = Ref<SceneObject>(o);
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (o.parent() != nullptr && slots_[i].object.get() == o.parent()) {
            s.parent = static_cast<int>(i);
        }
    }
    slots_.push_back(s);
    return static_cast<int>(slots_.size() - 1);
}

// Matches a model's node tree with scene objects, creating what is missing, and returns a slot per
// rig node, or -1 for nodes nothing needs. Joints, animated nodes and their ancestors are needed:
// with hip, knee and foot in a chain, a joint at the foot alone brings in all three.
std::vector<int> AnimationPlayer::buildRig(const ModelRig& rig,
                                           std::unordered_map<std::string, SceneObject*>& names) {
    const std::size_t n = rig.nodes.size();
    std::vector<char> needed(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        needed[i] = rig.nodes[i].joint || rig.nodes[i].animated;
    }
    // Parents come before children, so one pass from the end reaches every ancestor.
    for (std::size_t i = n; i-- > 0;) {
        if (needed[i] && rig.nodes[i].parent >= 0) {
            needed[static_cast<std::size_t>(rig.nodes[i].parent)] = 1;
        }
    }
    std::vector<SceneObject*> objects(n, nullptr);
    std::vector<int> slotOfNode(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        if (!needed[i]) {
            continue;
        }
        const ModelRig::Node& node = rig.nodes[i];
        SceneObject* o = nullptr;
        // An object of that name below the player is taken as it stands, with its present
        // placement. Nodes created for one rig enter `names`, so a second model with the same node
        // names shares them.
        if (auto it = names.find(node.name); it != names.end()) {
            o = it->second;
        } else {
            // The parent's object is set by now: parents come first in the list, and every
            // ancestor of a needed node is needed. A root goes directly under the player.
            SceneObject* parent =
                node.parent < 0 ? &object() : objects[static_cast<std::size_t>(node.parent)];
            auto child = std::make_unique<SceneObject>(node.name);
            child->node().setLocalPosition(node.translation);
            child->node().setLocalRotation(node.rotation);
            child->node().setLocalScale(node.scale);
            o = &parent->addChild(std::move(child));
            names.emplace(node.name, o);
        }
        objects[i] = o;
        slotOfNode[i] = slotFor(*o);
    }
    return slotOfNode;
}

// Rebuilds channels, slots and skins from nothing. The order matters: descendants are collected by
// name, buildRig adds the model nodes to that map, and only then are tracks resolved, since a
// track may move a node that was just created.
void AnimationPlayer::bind() {
    bound_ = true;
    Loaded& l = loaded();
    channels_.clear();
    slots_.clear();
    skins_.clear();

    // Descendants by name, the first in depth-first order winning.
    std::unordered_map<std::string, SceneObject*> names;
    std::vector<SceneObject*> stack;
    for (std::size_t i = object().childCount(); i-- > 0;) {
        stack.push_back(&object().child(i));
    }
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        names.emplace(o->name(), o);
        for (std::size_t i = o->childCount(); i-- > 0;) {
            stack.push_back(&o->child(i));
        }
    }

    // The node trees of the source model and of the skinned models drawn here.
    std::vector<std::shared_ptr<const ModelRig>> rigs;
    auto addRig = [&](const std::shared_ptr<const ModelRig>& rig) {
        if (rig && std::find(rigs.begin(), rigs.end(), rig) == rigs.end()) {
            rigs.push_back(rig);
        }
    };
    for (const auto& s : l.sources) {
        addRig(s->rig);
    }
    std::vector<std::pair<MeshRenderer*, std::shared_ptr<const ModelRig>>> skinned;
    for (MeshRenderer* r : object().getComponentsInChildren<MeshRenderer>(true)) {
        // A renderer below another player (a skinned prop with its own animation) is that
        // player's to pose.
        if (!r->mesh.starts_with("model:") ||
            r->object().getComponentInParent<AnimationPlayer>() != this) {
            continue;
        }
        std::string error;
        auto s = AnimationLibrary::instance().get(contentDir(), r->mesh, error);
        if (s && s->rig && s->rig->paletteSize > 0) {
            skinned.emplace_back(r, s->rig);
            addRig(s->rig);
        }
    }
    std::map<const ModelRig*, std::vector<int>> slotsOfRig;
    for (const auto& rig : rigs) {
        slotsOfRig[rig.get()] = buildRig(*rig, names);
    }
    for (auto& [renderer, rig] : skinned) {
        const std::vector<int>& slotOfNode = slotsOfRig[rig.get()];
        SkinBinding b;
        b.renderer = Ref<MeshRenderer>(renderer);
        b.rig = rig;
        b.slots.assign(rig->paletteSize, -1);
        b.rest.assign(rig->paletteSize, glm::mat4(1));
        std::vector<glm::mat4> restWorld(rig->nodes.size());
        for (std::size_t i = 0; i < rig->nodes.size(); ++i) {
            const ModelRig::Node& n = rig->nodes[i];
            glm::mat4 local = trs(n.translation, n.rotation, n.scale);
            restWorld[i] =
                n.parent < 0 ? local : restWorld[static_cast<std::size_t>(n.parent)] * local;
        }
        for (const ModelRig::Skin& skin : rig->skins) {
            if (!skin.drawable) {
                continue;
            }
            // A skin's joints sit together in the palette: with firstJoint 3, its joint 1 is entry
            // 4. `rest` holds the matrix of the unposed model, which poseSkins falls back on when
            // a joint's object is gone.
            for (std::size_t k = 0; k < skin.joints.size(); ++k) {
                const std::size_t e = skin.firstJoint + k;
                const auto joint = static_cast<std::size_t>(skin.joints[k]);
                b.slots[e] = slotOfNode[joint];
                b.rest[e] = restWorld[joint] * skin.inverseBind[k];
            }
        }
        skins_.push_back(std::move(b));
    }

    // Every clip's tracks, bound to one channel per node and property.
    std::map<std::pair<std::uint64_t, int>, int> channelOf;
    for (Clip& clip : l.clips) {
        clip.channelOf.assign(clip.data->tracks.size(), -1);
        std::vector<std::string> missing;
        for (std::size_t t = 0; t < clip.data->tracks.size(); ++t) {
            const AnimationClip::Track& track = clip.data->tracks[t];
            SceneObject* target = nullptr;
            if (track.node == ".") {
                target = &object();
            } else if (track.node.find('/') != std::string::npos) {
                target = object().find(track.node);
            } else if (auto it = names.find(track.node); it != names.end()) {
                target = it->second;
            } else if (track.node == object().name()) {
                // Reached only when no descendant has this name, so a child named like the
                // player's object wins.
                target = &object();
            }
            if (target == nullptr) {
                if (std::find(missing.begin(), missing.end(), track.node) == missing.end()) {
                    missing.push_back(track.node);
                }
                continue;
            }
            Handle h = target->handle();
            // Object handle and property together identify a channel. When walk and run both turn
            // the same knee they share one, and that is where evaluate can mix them.
            auto key = std::make_pair((std::uint64_t{h.index} << 32) | h.generation,
                                      static_cast<int>(track.property));
            auto [it, fresh] = channelOf.emplace(key, static_cast<int>(channels_.size()));
            if (fresh) {
                Channel c;
                c.target = Ref<SceneObject>(target);
                c.property = track.property;
                channels_.push_back(c);
            }
            clip.channelOf[t] = it->second;
        }
        if (!missing.empty()) {
            std::string list;
            for (const std::string& m : missing) {
                list += (list.empty() ? "\"" : ", \"") + m + "\"";
            }
            reportOnce("nodes:" + clip.name, "clip \"" + clip.name + "\" moves " + list +
                                                 ", not found below this object");
        }
    }
}

// Records what the nodes show now, including anything game code has written to them. The bound
// channels suffice, as evaluate writes no other values.
void AnimationPlayer::captureHeld() {
    for (Channel& c : channels_) {
        if (SceneObject* o = c.target.get()) {
            c.held = valueOf(o->node(), c.property);
        }
    }
}

// One step: weights first, then times, then the pose. refresh has to lead, because it may drop the
// layers and ask for a new bind.
void AnimationPlayer::advance(float deltaTime) {
    Loaded& l = refresh();
    if (!bound_) {
        bind();
    }
    resolveBlends();
    // A step of 0 holds the pose without any work, unless play or crossFade has asked for one
    // evaluation. The negation also turns a NaN step into 0.
    if (!(deltaTime > 0)) {
        if (!dirty_) {
            return;
        }
        deltaTime = 0;
    }
    dirty_ = false;
    // `speed` affects how fast clips run, not how long fades take; a negative speed counts as 0.
    const float step = deltaTime * std::max(speed, 0.0f);

    for (Layer& layer : layers_) {
        layer.weight += layer.fade * deltaTime;
        // A 0.5 s fade has a rate of 2, so steps of 0.1 s add 0.2 each and the fifth completes it;
        // setting exactly 1 removes the rounding left over.
        if (layer.fade > 0 && layer.weight >= kFull) {
            layer.weight = 1;
            layer.fade = 0;
        }
    }
    std::erase_if(layers_, [](const Layer& layer) { return layer.fade < 0 && layer.weight <= 0; });
    heldWeight_ += heldFade_ * deltaTime;
    if (heldWeight_ <= 0) {
        heldWeight_ = heldFade_ = 0;
    }

    for (Layer& layer : layers_) {
        const Motion& m = l.motions[static_cast<std::size_t>(layer.motion)];
        if (m.clip >= 0) {
            const Clip& c = l.clips[static_cast<std::size_t>(m.clip)];
            const float length = c.data->length;
            layer.time += step * c.speed;
            if (c.loop) {
                // A 2 s clip at 1.9 s with a step of 0.3 s reaches 2.2 and wraps to 0.2.
                layer.time = length > 0 ? std::fmod(layer.time, length) : 0;
            } else if (layer.time >= length) {
                layer.time = length;
                layer.ended = true;
            }
            continue;
        }
        // A blend plays its clips in step: one phase, each clip at its share of its length,
        // the phase moving at the weighted mean of the clips' paces.
        Blend& b = l.blends[static_cast<std::size_t>(m.blend)];
        glm::vec2 p(b.state.x ? *b.state.x : 0, b.state.y ? *b.state.y : 0);
        b.state.blend.weights(p, b.weights);
        float cycle = 0;
        for (std::size_t i = 0; i < b.clips.size(); ++i) {
            if (b.clips[i] >= 0) {
                const Clip& c = l.clips[static_cast<std::size_t>(b.clips[i])];
                if (c.speed > 0) {
                    // `cycle` is the seconds one round takes. Half walk (1 s) and half run (0.6 s)
                    // give 0.8 s, so a step of 0.04 s moves the phase by 0.05. Missing clips and
                    // those without a positive speed add nothing, and with a cycle of 0 the phase
                    // stands still.
                    cycle += b.weights[i] * c.data->length / c.speed;
                }
            }
        }
        if (cycle > 0) {
            layer.time = std::fmod(layer.time + step / cycle, 1.0f);
        }
    }

    evaluate();

    // A clip that has played out alone stops; the nodes keep its last pose.
    if (layers_.size() == 1 && layers_.front().ended && layers_.front().weight >= kFull &&
        heldWeight_ <= 0) {
        // Has to follow evaluate, which has just written the final pose. With the layer gone,
        // later frames leave these nodes alone, and a following crossFade captures the pose they
        // show.
        layers_.clear();
    }
}

void AnimationPlayer::accumulate(const Clip& clip, float time, float weight) {
    const auto& tracks = clip.data->tracks;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        int index = clip.channelOf[t];
        if (index < 0) {
            continue;
        }
        Channel& c = channels_[static_cast<std::size_t>(index)];
        glm::vec4 v;
        if (tracks[t].property == AnimationClip::Property::Rotation) {
            glm::quat q = AnimationClip::sampleRotation(tracks[t], time);
            v = glm::vec4(q.x, q.y, q.z, q.w);
            if (c.weight > 0 && glm::dot(v, c.sum) < 0) {
                v = -v;  // q and -q are one rotation; blend along the short way
            }
        } else {
            v = glm::vec4(AnimationClip::sampleVector(tracks[t], time), 0);
        }
        // The channel sums its own weights beside the values, because not every clip has a track
        // for it and evaluate needs the true divisor.
        c.sum += v * weight;
        c.weight += weight;
    }
}

// Computes the whole pose anew from the layers and the held pose. A position or scale is divided
// by its own channel's weight sum, so a clip without a track for a node does not pull on it: a
// clip at 0.3 that moves the head shows there in full if the one at 0.7 has no head track.
void AnimationPlayer::evaluate() {
    Loaded& l = loaded();
    for (Channel& c : channels_) {
        c.sum = glm::vec4(0);
        c.weight = 0;
    }
    clipWeights_.assign(l.clips.size(), 0.0f);
    float total = heldWeight_;
    for (const Layer& layer : layers_) {
        if (layer.weight <= 0) {
            continue;
        }
        total += layer.weight;
        const Motion& m = l.motions[static_cast<std::size_t>(layer.motion)];
        if (m.clip >= 0) {
            accumulate(l.clips[static_cast<std::size_t>(m.clip)], layer.time, layer.weight);
            clipWeights_[static_cast<std::size_t>(m.clip)] += layer.weight;
            continue;
        }
        const Blend& b = l.blends[static_cast<std::size_t>(m.blend)];
        for (std::size_t i = 0; i < b.clips.size(); ++i) {
            if (b.clips[i] < 0 || b.weights[i] <= 0) {
                continue;
            }
            const Clip& c = l.clips[static_cast<std::size_t>(b.clips[i])];
            const float w = layer.weight * b.weights[i];
            // For a blend layer.time is a phase from 0 to 1: at 0.25 a 0.6 s clip is sampled at
            // 0.15 s.
            accumulate(c, layer.time * c.data->length, w);
            clipWeights_[static_cast<std::size_t>(b.clips[i])] += w;
        }
    }
    if (heldWeight_ > 0) {
        for (Channel& c : channels_) {
            glm::vec4 v = c.held;
            if (c.property == AnimationClip::Property::Rotation && c.weight > 0 &&
                glm::dot(v, c.sum) < 0) {
                v = -v;
            }
            c.sum += v * heldWeight_;
            c.weight += heldWeight_;
        }
    }
    // `total` includes the held pose, so while one fades out the clip weights add up to less than
    // 1.
    if (total > 0) {
        for (float& w : clipWeights_) {
            w /= total;
        }
    }
    for (const Channel& c : channels_) {
        // Nothing contributed to this channel, so the node keeps what game code or an earlier
        // frame gave it.
        if (c.weight <= 0) {
            continue;
        }
        SceneObject* o = c.target.get();
        if (o == nullptr) {
            continue;
        }
        Node& n = o->node();
        switch (c.property) {
            case AnimationClip::Property::Position:
                n.setLocalPosition(glm::vec3(c.sum) / c.weight);
                break;
            case AnimationClip::Property::Rotation:
                // Opposed rotations can cancel out to almost nothing, which gives no usable
                // direction; the node then keeps its present rotation.
                if (glm::dot(c.sum, c.sum) > 1e-12f) {
                    n.setLocalRotation(glm::quat(c.sum.w, c.sum.x, c.sum.y, c.sum.z));
                }
                break;
            case AnimationClip::Property::Scale:
                n.setLocalScale(glm::vec3(c.sum) / c.weight);
                break;
        }
    }
}

// The descendant's placement in the space of the player's object: each step up multiplies by the
// next local matrix from the left and stops before the player's own. For the player's object
// itself it is the identity.
glm::mat4 AnimationPlayer::relative(SceneObject& descendant) const {
    glm::mat4 m(1);
    for (SceneObject* o = &descendant; o != nullptr; o = o->parent()) {
        if (o == &object()) {
            return m;
        }
        m = affine(localOf(o->node()), m);
    }
    // Moved out from under this object: go through the world.
    return glm::inverse(object().node().worldMatrix()) * descendant.node().worldMatrix();
}

// Reads the nodes as they stand at the time of the call, so changes game code made after advance
// show in the skin. Slot matrices in the player's space come first; the palettes are then made
// from them.
void AnimationPlayer::poseSkins() {
    if (skins_.empty()) {
        return;
    }
    const std::size_t n = slots_.size();
    slotMatrices_.resize(n);
    slotObjects_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        SceneObject* o = slots_[i].object.get();
        slotObjects_[i] = o;
        if (o == nullptr) {
            continue;
        }
        const int p = slots_[i].parent;
        // The parent's finished matrix is reused only if the object still hangs under it. After a
        // move to another parent, or with no slot for the parent, the longer walk through relative
        // gives the placement.
        if (p >= 0 && slotObjects_[static_cast<std::size_t>(p)] != nullptr &&
            o->parent() == slotObjects_[static_cast<std::size_t>(p)]) {
            slotMatrices_[i] =
                affine(slotMatrices_[static_cast<std::size_t>(p)], localOf(o->node()));
        } else {
            slotMatrices_[i] = relative(*o);
        }
    }
    for (const SkinBinding& b : skins_) {
        MeshRenderer* r = b.renderer.get();
        if (r == nullptr || !r->isActiveAndEnabled()) {
            continue;
        }
        const bool here = &r->object() == &object();
        // A renderer on the player's object shares the player's space and needs no conversion; for
        // another one its own placement is undone, since joint matrices are relative to the
        // renderer.
        const glm::mat4 toRenderer = here ? glm::mat4(1) : glm::inverse(relative(r->object()));
        std::vector<glm::mat4>& out = r->jointMatrices;
        out.resize(b.rig->paletteSize);
        for (const ModelRig::Skin& skin : b.rig->skins) {
            if (!skin.drawable) {
                continue;
            }
            for (std::size_t k = 0; k < skin.joints.size(); ++k) {
                const std::size_t e = skin.firstJoint + k;
                const int slot = b.slots[e];
                if (slot < 0 || slotObjects_[static_cast<std::size_t>(slot)] == nullptr) {
                    out[e] = b.rest[e];
                    continue;
                }
                // The inverse bind matrix takes a vertex into the joint's space, and the slot
                // matrix takes it on to where the joint is now.
                glm::mat4 m =
                    affine(slotMatrices_[static_cast<std::size_t>(slot)], skin.inverseBind[k]);
                out[e] = here ? m : affine(toRenderer, m);
            }
        }
    }
}

}  // namespace platform
