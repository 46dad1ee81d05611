#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/AnimationBlend.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationSource.h"
#include "platform/anim/ClipSettings.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

class MeshRenderer;
struct ModelRig;

/// What ClipAnimation and ParameterAnimation share: clips from a source, the motions that play
/// them with their fades, and the nodes they move. Components hold the state; the
/// AnimationModule advances every enabled player after the frame's updates, by scaled time (a
/// paused game holds every pose), and writes the animated nodes' local position, rotation and
/// scale.
///
/// **Nodes.** A track moves the descendant of the player's object with the track's node name
/// (glTF node names for a model). For a model source, and for the skinned models drawn by
/// MeshRenderers on this object or below it, the model's node tree (its joints and animated
/// nodes, with their parents) is made as child objects of this object when the player wakes,
/// unless objects of those names are already there; game code can read them ("Hand") from then
/// on and parent things to them.
///
/// **Skins.** In window mode the module also poses the skins of those renderers from the joint
/// objects before each frame is drawn (MeshRenderer::jointMatrices).
///
/// **Bad data** is one "ANIM:" line per object and name, never per frame: a clip or state that
/// does not exist, a track whose node is not below the object, a model without animations.
class AnimationPlayer : public Component {
public:
    /// "model:FILE.glb" (glTF animations of content/models) or "keyframes:FILE.json"
    /// (content/animations); empty: clips come from `clips` entries with their own source.
    std::string source;
    /// Options by clip name (see ClipSettings).
    ClipSettings clips;
    /// Multiplies every clip's speed (not negative).
    float speed = 1;
    /// What plays from the start (a clip, or for ParameterAnimation a blend); empty: nothing
    /// (ParameterAnimation: its first blend).
    std::string playAutomatically;

    /// Shows `name` from now on at full weight, ending every other clip at once. A clip that is
    /// already playing (fading in or out included) goes on from where it is; one that is not, or
    /// that has played out, starts from its beginning.
    void play(const std::string& name);
    /// Blends from the current pose to `name` over `seconds`: everything else fades out while it
    /// fades in. Asking for what is already playing or fading in changes nothing (it goes on
    /// without restarting); a clip that is fading out turns around and fades back in from where
    /// it is. 0 seconds is play().
    void crossFade(const std::string& name, float seconds = 0.3f);
    /// Ends every clip; the nodes keep their last pose.
    void stop();

    /// Whether `name` is playing: fading in, playing or fading out, and not played out (a clip
    /// that plays once ends at its length).
    bool isPlaying(const std::string& name) const;
    /// Whether anything is playing.
    bool isPlaying() const;
    bool hasClip(const std::string& name) const;
    /// The clip's length in seconds at speed 1 (0, with one log line, for a clip that does not
    /// exist).
    float clipLength(const std::string& name) const;
    /// Seconds into the clip `name` as it plays now (the newest if it plays twice); 0 when not.
    float clipTime(const std::string& name) const;
    /// How much of the pose written last came from the clip `name`, 0 to 1.
    float clipWeight(const std::string& name) const;
    /// The clips this player can play, by name.
    std::vector<std::string> clipNames() const;
    /// Reads `source` and `clips` again (after changing them at run time); nodes already made
    /// stay.
    void reload();

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    /// Advances the clips by `deltaTime` scaled seconds and writes the pose (the module's step).
    /// With no time passing nothing is written, unless a play or cross-fade since asks for it.
    void advance(float deltaTime);
    /// Writes the joint matrices of the skinned renderers this player drives.
    void poseSkins();

    static void describe(TypeInfo<AnimationPlayer>& t);

protected:
    AnimationPlayer() = default;

    /// The blends this player offers as states, with where their parameters' values live.
    struct BlendState {
        AnimationBlend blend;
        const float* x = nullptr;
        const float* y = nullptr;
    };
    virtual std::vector<BlendState> blendStates() { return {}; }
    /// What plays from the start; the player's own is `playAutomatically`.
    virtual std::string defaultMotion() const { return playAutomatically; }
    /// Logs `message` for this object once per `key`.
    void reportOnce(const std::string& key, const std::string& message) const;
    /// The sources' blends (keyframe files), for ParameterAnimation.
    const std::vector<std::shared_ptr<const AnimationSource>>& sources() const;

private:
    struct Clip {
        std::string name;
        std::shared_ptr<const AnimationClip> data;
        bool loop = true;
        float speed = 1;
        std::vector<int> channelOf;  // per track: index into channels_, or -1
    };
    struct Blend {
        BlendState state;
        std::vector<int> clips;  // per entry: index into clips, or -1
        std::vector<float> weights;
    };
    struct Motion {
        std::string name;
        int clip = -1;
        int blend = -1;
    };
    struct Loaded {
        std::string source;
        std::vector<std::shared_ptr<const AnimationSource>> sources;
        std::vector<Clip> clips;
        std::vector<Blend> blends;
        std::vector<Motion> motions;
        bool blendsResolved = false;
        unsigned generation = 0;
    };
    struct Layer {
        int motion = 0;
        float time = 0;  // seconds into a clip; 0..1 through a blend
        float weight = 0;
        float fade = 0;  // weight per second
        bool target = false;
        bool ended = false;
    };
    struct Channel {
        Ref<SceneObject> target;
        AnimationClip::Property property = AnimationClip::Property::Position;
        glm::vec4 held{0};
        glm::vec4 sum{0};
        float weight = 0;
    };
    struct Slot {
        Ref<SceneObject> object;
        int parent = -1;  // the slot of the object's parent, or -1
    };
    struct SkinBinding {
        Ref<MeshRenderer> renderer;
        std::shared_ptr<const ModelRig> rig;
        std::vector<int> slots;  // per palette entry
        std::vector<glm::mat4> rest;
    };

    Loaded& loaded() const;
    Loaded& refresh();
    void resolveBlends();
    int findMotion(const std::string& name) const;
    /// What play and crossFade start with: the file read, the blends resolved, the request
    /// noted; the motion's index, or -1 (and a warning) when there is none by that name.
    int requestMotion(const std::string& name);
    int findClip(const std::string& name) const;
    void bind();
    std::vector<int> buildRig(const ModelRig& rig,
                              std::unordered_map<std::string, SceneObject*>& names);
    int slotFor(SceneObject& object);
    void captureHeld();
    void evaluate();
    void accumulate(const Clip& clip, float time, float weight);
    glm::mat4 relative(SceneObject& descendant) const;
    bool warnMissingMotion(const std::string& name) const;

    mutable std::optional<Loaded> loaded_;
    mutable std::set<std::string> reported_;
    mutable unsigned loads_ = 0;
    unsigned playing_ = 0;  // the load that layers_ refers to
    bool bound_ = false;
    bool dirty_ = false;
    bool requested_ = false;  // a play or cross-fade has come from game code
    std::vector<Layer> layers_;
    float heldWeight_ = 0;
    float heldFade_ = 0;
    std::vector<Channel> channels_;
    std::vector<float> clipWeights_;
    std::vector<Slot> slots_;
    std::vector<glm::mat4> slotMatrices_;
    std::vector<SceneObject*> slotObjects_;
    std::vector<SkinBinding> skins_;
};

}  // namespace platform
