// Keyframed UI animation: reading and checking clips, sampling tracks, the hand-stepped player.
#include "engine/ui/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/resources/AssetField.h"
#include "engine/resources/Resources.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

namespace {

// Reads keyframe clips from JSON, samples their tracks and writes the results into UI components.
// The FieldTraits readers reject malformed keys and tracks while loading, so sampling can rely on
// ascending times and matching value counts. Play then picks a state, Bind resolves each track's
// target to a component, and Evaluate samples the bound tracks at the current time; Advance moves
// that time and evaluates again. These steps share current_, time_ and bindings_, and Bind has to
// follow a change of current_ before the next Evaluate.
struct EaseName {
    const char* name;
    AnimationKey::Ease ease;
};
constexpr EaseName kEases[] = {{"linear", AnimationKey::Ease::Linear},
                               {"easeIn", AnimationKey::Ease::EaseIn},
                               {"easeOut", AnimationKey::Ease::EaseOut},
                               {"easeInOut", AnimationKey::Ease::EaseInOut},
                               {"step", AnimationKey::Ease::Step}};

struct PropertyEntry {
    const char* name;
    AnimationTrack::Property property;
    int arity;
};
// Arity, PropertyName and ParseProperty all search this table. A new property needs a row here and
// a case in both Animator::Bind and Animator::Evaluate.
constexpr PropertyEntry kProperties[] = {{"anchoredPosition", AnimationTrack::Property::AnchoredPosition, 2},
                                        {"sizeDelta", AnimationTrack::Property::SizeDelta, 2},
                                        {"scale", AnimationTrack::Property::Scale, 3},
                                        {"rotation", AnimationTrack::Property::Rotation, 1},
                                        {"alpha", AnimationTrack::Property::Alpha, 1},
                                        {"color", AnimationTrack::Property::Color, 4}};

float ReadFiniteNumber(const Json& j, ReadContext& c) {
    if (!j.is_number()) c.Fail(std::string("expected a number, got ") + detail::JsonTypeName(j));
    double d = j.get<double>();
    // Checked as a double before narrowing: 1e39 is finite as a double but beyond a float's range
    // of about 3.4e38, so the cast below would not give a finite number.
    if (!std::isfinite(d) || std::fabs(d) > 1e30) c.Fail("expected a finite number");
    return float(d);
}

}  // namespace

// Each curve gives 0 at u = 0 and 1 at u = 1, so keys are met exactly whatever the ease. At u =
// 0.25 EaseIn gives 0.0625, EaseOut 0.4375, EaseInOut about 0.156 and Step 0.
float AnimationKey::Apply(Ease ease, float u) {
    u = glm::clamp(u, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return u;
        case Ease::EaseIn: return u * u;
        case Ease::EaseOut: return 1 - (1 - u) * (1 - u);
        case Ease::EaseInOut: return u * u * (3 - 2 * u);
        case Ease::Step: return u >= 1 ? 1.0f : 0.0f;
    }
    // Reached only by a value outside the enum, which then moves linearly.
    return u;
}

int AnimationTrack::Arity(Property p) {
    for (auto& e : kProperties)
        if (e.property == p) return e.arity;
    return 1;
}

const char* AnimationTrack::PropertyName(Property p) {
    for (auto& e : kProperties)
        if (e.property == p) return e.name;
    return "";
}

// The match is exact, including case. On failure out keeps the value it had.
bool AnimationTrack::ParseProperty(const std::string& name, Property& out) {
    for (auto& e : kProperties)
        if (name == e.name) {
            out = e.property;
            return true;
        }
    return false;
}

// With keys (0, 300) at 0 s and (0, 0) at 0.5 s and easeOut on the first, time 0.25 gives u = 0.5,
// an eased 0.75 and so y = 75.
Vec4 AnimationTrack::Sample(float time) const {
    if (keys.empty()) return Vec4(0);
    if (!(time > keys.front().time)) return keys.front().value;  // NaN lands here too
    // Past this line time lies strictly between the first and last key, so there are at least two
    // keys and the scan below stops at the last one without a bounds check.
    if (time >= keys.back().time) return keys.back().value;
    // Tracks are short; a linear scan is cheaper than anything cleverer.
    size_t i = 1;
    while (keys[i].time <= time) ++i;
    // a is the last key at or before time and b the first one after it. Two inner keys with the
    // same time therefore make a jump: at exactly that time the later key's value applies.
    const AnimationKey& a = keys[i - 1];
    const AnimationKey& b = keys[i];
    float span = b.time - a.time;
    float u = span > 0 ? (time - a.time) / span : 1.0f;
    return glm::mix(a.value, b.value, AnimationKey::Apply(a.ease, u));
}

void AnimationClip::Reflect(FieldList& f) {
    f("length", length);
    f("loop", loop);
    f("tracks", tracks);
}

// With length 0 and tracks ending at 0.5 and 0.8 s the result is 0.8; with no keys at all it is 0.
// Only the back key of each track is looked at, which relies on ascending times. An authored
// length wins even when it is shorter than the keys, and then the later keys are not reached.
float AnimationClip::Length() const {
    if (length > 0) return length;
    float last = 0;
    for (auto& t : tracks)
        if (!t.keys.empty()) last = std::max(last, t.keys.back().time);
    return last;
}

void FieldTraits<AnimationKey>::Read(AnimationKey& v, const Json& j, ReadContext& c) {
    if (!j.is_object()) c.Fail(std::string("expected a key object, got ") + detail::JsonTypeName(j));
    // Resetting first means an omitted ease reads as linear and unused value components stay 0,
    // whatever v held before.
    v = AnimationKey();
    // Flags are needed because 0 is a valid time and value, so the fields alone cannot show
    // whether the data gave them.
    bool hasTime = false, hasValue = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        ReadContext::Scope s(c, it.key());
        if (it.key() == "time") {
            v.time = ReadFiniteNumber(it.value(), c);
            if (v.time < 0) c.Fail("a key's time is 0 or more seconds");
            hasTime = true;
        } else if (it.key() == "value") {
            const Json& val = it.value();
            if (val.is_number()) {
                v.value.x = ReadFiniteNumber(val, c);
                // A bare 45 and [45] read alike. The count is only recorded here, since a key does
                // not know its track's property; the track's reader compares them.
                v.valueCount = 1;
            } else if (val.is_array() && !val.empty() && val.size() <= 4) {
                for (size_t i = 0; i < val.size(); ++i) {
                    ReadContext::Scope si(c, std::to_string(i));
                    v.value[int(i)] = ReadFiniteNumber(val[i], c);
                }
                v.valueCount = int(val.size());
            } else {
                c.Fail("expected a number or an array of 1 to 4 numbers");
            }
            hasValue = true;
        } else if (it.key() == "ease") {
            if (!it.value().is_string()) c.Fail("expected the name of an ease");
            std::string name = it.value().get<std::string>();
            bool found = false;
            for (auto& e : kEases)
                if (name == e.name) {
                    v.ease = e.ease;
                    found = true;
                }
            if (!found) c.Fail("unknown ease \"" + name + "\" (linear, easeIn, easeOut, easeInOut or step)");
        } else {
            c.Fail("unknown field \"" + it.key() + "\"");
        }
    }
    if (!hasTime) c.Fail("a key needs a \"time\"");
    if (!hasValue) c.Fail("a key needs a \"value\"");
}

// The value is written as an array even for one number, a form the reader accepts too.
Json FieldTraits<AnimationKey>::Write(const AnimationKey& v, const WriteContext&) {
    Json val = Json::array();
    // A key built in code may have a count of 0; it still writes one number, because the reader
    // refuses an empty array.
    for (int i = 0; i < std::max(v.valueCount, 1); ++i) val.push_back(v.value[i]);
    const char* ease = "linear";
    for (auto& e : kEases)
        if (e.ease == v.ease) ease = e.name;
    return Json{{"time", v.time}, {"value", val}, {"ease", ease}};
}

void FieldTraits<AnimationTrack>::Read(AnimationTrack& v, const Json& j, ReadContext& c) {
    if (!j.is_object()) c.Fail(std::string("expected a track object, got ") + detail::JsonTypeName(j));
    v = AnimationTrack();
    bool hasProperty = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        ReadContext::Scope s(c, it.key());
        if (it.key() == "target") {
            FieldTraits<std::string>::Read(v.target, it.value(), c);
        } else if (it.key() == "property") {
            if (!it.value().is_string()) c.Fail("expected the name of a property");
            std::string name = it.value().get<std::string>();
            if (!AnimationTrack::ParseProperty(name, v.property))
                c.Fail("unknown property \"" + name + "\" (anchoredPosition, sizeDelta, scale, rotation, alpha or color)");
            hasProperty = true;
        } else if (it.key() == "keys") {
            FieldTraits<std::vector<AnimationKey>>::Read(v.keys, it.value(), c);
        } else {
            c.Fail("unknown field \"" + it.key() + "\"");
        }
    }
    // These checks wait until the whole object is read, since "keys" may come before "property"
    // and the count of numbers depends on the property.
    if (!hasProperty) c.Fail("a track needs a \"property\"");
    if (v.keys.empty()) c.Fail("a track needs at least one key");
    int arity = AnimationTrack::Arity(v.property);
    for (size_t i = 0; i < v.keys.size(); ++i) {
        // The scope opened for "keys" ended with the loop above, so the key's place is named again
        // for the messages below.
        ReadContext::Scope s(c, "keys/" + std::to_string(i));
        const AnimationKey& k = v.keys[i];
        // For example, a scale key with the value [2] fails: it has one number where scale takes
        // three.
        if (k.valueCount != arity)
            c.Fail(fmt::format("\"{}\" takes {} number{} per key, this key has {}", AnimationTrack::PropertyName(v.property),
                               arity, arity == 1 ? "" : "s", k.valueCount));
        // Equal times pass, which lets a track jump from one value to another.
        if (i > 0 && k.time < v.keys[i - 1].time) c.Fail("keys must be in ascending time");
    }
    // A one-number scale would be ambiguous; colours keep their alpha. Nothing else to fill.
}

Json FieldTraits<AnimationTrack>::Write(const AnimationTrack& v, const WriteContext& w) {
    Json keys = Json::array();
    for (auto& k : v.keys) keys.push_back(FieldTraits<AnimationKey>::Write(k, w));
    return Json{{"target", v.target}, {"property", AnimationTrack::PropertyName(v.property)}, {"keys", keys}};
}

// Only the authored settings are listed; the current state, its time and the bindings are runtime
// data that Play sets up.
void Animator::Reflect(FieldList& f) {
    f("states", states);
    f("defaultState", defaultState);
    f("speed", speed);
}

void Animator::Awake() {
    if (!defaultState.empty()) Play(defaultState, 0);
}

bool Animator::HasState(const std::string& state) const {
    for (auto& s : states)
        if (s.name == state) return true;
    return false;
}

// Where names repeat, the first state wins. Playing the current state again restarts it and looks
// its targets up afresh. A state without a clip also starts and returns true, but moves nothing.
bool Animator::Play(const std::string& state, float normalizedTime) {
    int found = -1;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) {
            found = int(i);
            break;
        }
    if (found < 0) {
        Log::WarningF("Animator on \"{}\": no state \"{}\"", GetGameObject() ? GetGameObject()->Name() : "", state);
        return false;
    }
    // Set before Length and Bind, which both read it.
    current_ = found;
    float len = Length();
    // Half of a 0.8 s clip starts at 0.4 s. Negative and non-finite positions start at 0, while
    // values above 1 are kept, so a looping clip can start in a later round.
    time_ = std::isfinite(normalizedTime) && normalizedTime > 0 ? normalizedTime * len : 0.0f;
    Bind();
    Evaluate();
    return true;
}

void Animator::Bind() {
    // Cleared before the early return, so a state without a clip does not go on driving the
    // previous state's targets.
    bindings_.clear();
    if (current_ < 0 || !states[size_t(current_)].clip || !GetGameObject()) return;
    const AnimationClip& clip = *states[size_t(current_)].clip;
    Transform* root = GetTransform();
    // Taken by reference because the bindings store the track's address. The clip's tracks must
    // therefore not be added, removed or replaced while a state that plays them is bound.
    for (const AnimationTrack& track : clip.tracks) {
        Transform* t = track.target.empty() ? root : root->Find(track.target);
        Component* target = nullptr;
        const char* needs = "";
        if (t) {
            GameObject* g = t->GetGameObject();
            switch (track.property) {
                case AnimationTrack::Property::AnchoredPosition:
                case AnimationTrack::Property::SizeDelta:
                    target = g->GetComponent<RectTransform>();
                    needs = "a RectTransform";
                    break;
                case AnimationTrack::Property::Scale:
                // Scale and rotation act on the Transform already found, so they cannot lack a
                // component and need no text for the warning.
                case AnimationTrack::Property::Rotation: target = t; break;
                case AnimationTrack::Property::Alpha:
                    target = g->GetComponent<CanvasGroup>();
                    needs = "a CanvasGroup";
                    break;
                case AnimationTrack::Property::Color:
                    target = g->GetComponent<Graphic>();
                    needs = "an Image, RawImage or Text";
                    break;
            }
        }
        if (!target) {
            // Said once per start of the state: the track is skipped, the rest plays.
            if (!t)
                Log::WarningF("Animator on \"{}\": clip \"{}\" animates \"{}\", which is not below it; track skipped",
                              GetGameObject()->Name(), clip.Path(), track.target);
            else
                Log::WarningF("Animator on \"{}\": clip \"{}\" animates {} of \"{}\", which has no such component; track skipped",
                              GetGameObject()->Name(), clip.Path(), AnimationTrack::PropertyName(track.property), needs[0] ? needs : "?");
            continue;
        }
        // The property decides the component type stored here, and Evaluate's static casts depend
        // on that pairing. Objects or components added later are not picked up until the next
        // Play.
        bindings_.push_back({&track, Ref<Component>(target)});
    }
}

float Animator::Length() const {
    if (current_ < 0 || !states[size_t(current_)].clip) return 0;
    return states[size_t(current_)].clip->Length();
}

void Animator::Advance(float deltaTime) {
    if (current_ < 0 || !std::isfinite(deltaTime)) return;
    float rate = speed * states[size_t(current_)].speed;
    if (!std::isfinite(rate)) return;
    // With speed 2, state speed 0.5 and an interval of 0.1 s, time moves by 0.1 s. A negative rate
    // plays backwards and stops at 0. There is no upper limit, which is how the normalized time
    // gets past 1.
    time_ = std::max(0.0f, time_ + deltaTime * rate);
    Evaluate();
}

void Animator::Evaluate() {
    if (current_ < 0 || !states[size_t(current_)].clip) return;
    const AnimationClip& clip = *states[size_t(current_)].clip;
    // At 2.0 s into a 0.8 s clip, a looping one is sampled at 0.4 s and a single play at 0.8 s. At
    // exactly 0.8 s the loop is already back at 0. A clip of no length is sampled at 0.
    float len = clip.Length();
    // A looping clip wraps; a single play holds its last pose.
    float t = len > 0 ? (clip.loop ? std::fmod(time_, len) : std::min(time_, len)) : 0.0f;
    for (const Binding& b : bindings_) {
        Component* c = b.component.Get();
        // The handle is empty once the component has been destroyed; that track is passed over and
        // the others go on.
        if (!c) continue;
        Vec4 v = b.track->Sample(t);
        switch (b.track->property) {
            case AnimationTrack::Property::AnchoredPosition: static_cast<RectTransform*>(c)->anchoredPosition = Vec2(v); break;
            case AnimationTrack::Property::SizeDelta: static_cast<RectTransform*>(c)->sizeDelta = Vec2(v); break;
            case AnimationTrack::Property::Scale: static_cast<Transform*>(c)->SetLocalScale(Vec3(v)); break;
            case AnimationTrack::Property::Rotation:
                // Replaces the whole local rotation, so a tilt about x or y set elsewhere is lost.
                static_cast<Transform*>(c)->SetLocalRotation(math::AngleAxis(v.x, Vec3(0, 0, 1)));
                break;
            case AnimationTrack::Property::Alpha: static_cast<CanvasGroup*>(c)->alpha = glm::clamp(v.x, 0.0f, 1.0f); break;
            case AnimationTrack::Property::Color: static_cast<Graphic*>(c)->color = v; break;
        }
    }
}

AnimatorStateInfo Animator::CurrentStateInfo() const {
    AnimatorStateInfo info;
    if (current_ < 0) return info;
    const State& s = states[size_t(current_)];
    info.name = s.name;
    info.length = Length();
    // A state without a clip reports no loop, a length of 0 and a normalized time of 1.
    info.loop = s.clip && s.clip->loop;
    info.normalizedTime = NormalizedTime();
    return info;
}

// 1.0 s into a 0.8 s clip reads 1.25. With no state the result stays 0, so a wait for 1 does not
// end until something is played.
float Animator::NormalizedTime() const {
    if (current_ < 0) return 0;
    float len = Length();
    // No length means nothing to wait for: the state counts as played at once.
    return len > 0 ? time_ / len : 1.0f;
}

const std::string& Animator::CurrentState() const {
    // Static so that the returned reference stays valid when no state plays. Otherwise the
    // reference points into states and lasts only as long as that entry does.
    static const std::string none;
    return current_ < 0 ? none : states[size_t(current_)].name;
}

}  // namespace engine
