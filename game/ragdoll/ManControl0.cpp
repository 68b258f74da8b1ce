#include "game/ragdoll/ManControl0.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/ragdoll/SkinMaterials.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>

namespace game {

using engine::Quat;
using engine::Vec3;
using ForceMode = engine::Rigidbody::ForceMode;

namespace {

constexpr float kDrag = 0.99f;
constexpr float kMaxAngularVelocity = 62.831856f;  // ten turns per second
constexpr float kHardGroundHitSqrSpeed = 12.5f;
constexpr int kHitBufferSize = 1024;
constexpr float kMissingFootPenalty = 1e9f;
constexpr float kOnCourseCos = 0.9659258f;  // cos 15 degrees: the body runs on course within it

template <class T>
T* FindInParents(engine::GameObject* g) {
    return g ? g->GetComponentInParent<T>() : nullptr;
}

// The gimmick on the object or nearest above it, with the component that carries it.
IGimmickHitReceiver* FindGimmick(engine::GameObject* g, engine::Component*& outComponent) {
    for (engine::Transform* t = g ? g->GetTransform() : nullptr; t; t = t->Parent())
        for (auto& c : t->GetGameObject()->Components())
            if (auto* r = dynamic_cast<IGimmickHitReceiver*>(c.get())) {
                outComponent = c.get();
                return r;
            }
    return nullptr;
}

}  // namespace

ManControl0::ManControl0()
    : hitResultBuffer(kHitBufferSize),
      chestPid(PidSettings{}),
      shoulderLPid(PidSettings{}),
      shoulderRPid(PidSettings{}),
      elbowLPid(PidSettings{}),
      elbowRPid(PidSettings{}),
      hipsLPid(PidSettings{}),
      hipsRPid(PidSettings{}),
      kneeLPid(PidSettings{}),
      kneeRPid(PidSettings{}),
      velocityFilter(10, engine::math::Zero) {
    collisionGimmickInfos.reserve(16);
    gimmickReportsInFlight.reserve(16);
}

void ManControl0::Reflect(engine::FieldList& f) {
    f("man", man);
    f("idleSettings", idleSettings);
    f("sprintSettings", sprintSettings);
    f("archerFireSettings", archerFireSettings);
    f("settings", settings);
    f("enableDebugLog", enableDebugLog);
}

// --- Derived properties ------------------------------------------------------------------------

bool ManControl0::IsDead() const {
    const Man* m = man.Get();
    if (!m) return true;
    const auto& p = m->Parts();
    return !p.Head() || (!p.LegL() && !p.LegR());
}

Vec3 ManControl0::Position() const {
    const Man* m = man.Get();
    ManPart* hips = m ? m->Parts().Hips() : nullptr;
    if (!hips) return ManControl::Position();
    engine::Rigidbody* rb = hips->Rigidbody();
    return rb ? rb->Position() : hips->GetTransform()->Position();
}

Vec3 ManControl0::ChestPosition() const {
    const Man* m = man.Get();
    ManPart* hips = m ? m->Parts().Hips() : nullptr;
    if (!hips) return ManControl::ChestPosition();
    return (hips->AnchorPos() + hips->EndPos()) * 0.5f;
}

Vec3 ManControl0::Forward() const {
    const Man* m = man.Get();
    ManPart* hips = m ? m->Parts().Hips() : nullptr;
    if (!hips) return ManControl::Forward();
    engine::Rigidbody* rb = hips->Rigidbody();
    const Quat r = rb ? BodyRotation(*rb) : hips->GetTransform()->Rotation();
    return r * engine::math::Forward;
}

std::vector<Ground*> ManControl0::CollisionGrounds() const {
    std::vector<Ground*> out;
    std::vector<int> seen;
    for (const auto& [type, grounds] : collisionGroundsPerParts)
        for (const auto& [id, ground] : grounds) {
            if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
            seen.push_back(id);
            if (Ground* g = ground.Get()) out.push_back(g);
        }
    return out;
}

// --- Start -------------------------------------------------------------------------------------

void ManControl0::ManualStart(IManPartEventReceiver* inOwner, bool enableCut) {
    owner = engine::InterfaceRef<IManPartEventReceiver>::FromInterface(inOwner);
    Man* m = man.Get();
    if (!m) {
        engine::Log::Error("ManControl0: no body (Man) is set; the controller does nothing");
        return;
    }
    if (engine::Collider* trigger = m->Parts().TriggerCollider()) {
        const int layer = engine::Layers::NameToLayer(enableCut ? "TackleTrigger" : "Default");
        trigger->GetGameObject()->SetLayer(layer < 0 ? engine::Layers::Default : layer);
    }
    LoadGains(idleSettings);
    ResetControllers();
    SetupJointInfo();
    for (ManPart* part : m->EnumerateParts()) part->ManualStart(this);
    if (EyeControl* eyes = m->Parts().Eyes()) eyes->ManualStart();
    velocityFilter = LowPassFilter3(10, engine::math::Zero);
    UpdateCenterOfMass();
}

void ManControl0::SetupJointInfo() {
    const auto& p = man->Parts();
    const Vec3 z{0, 0, 1}, negX{-1, 0, 0}, x{1, 0, 0};
    const struct {
        ManPart* part;
        ManPart* parent;
        float restAngle;
        Vec3 axis;
    } table[9] = {
        {p.ThighL(), p.Hips(), 180, negX},    {p.ThighR(), p.Hips(), 180, negX},   {p.LegL(), p.ThighL(), 0, negX},
        {p.LegR(), p.ThighR(), 0, negX},      {p.UpperArmL(), p.Hips(), 180, negX}, {p.UpperArmR(), p.Hips(), 180, negX},
        {p.ForearmL(), p.UpperArmL(), 0, x},  {p.ForearmR(), p.UpperArmR(), 0, x},  {p.Head(), p.Hips(), 0, x},
    };
    jointInfoCount = 0;
    for (const auto& row : table) {
        if (!row.part) continue;
        JointEntry& e = jointInfos[static_cast<size_t>(jointInfoCount++)];
        e.part.Reset(row.part);
        e.info.parent.Reset(row.parent);
        e.info.defaultRotationAxisInParentLocal = z;
        e.info.defaultRotationAngle = row.restAngle;
        e.info.rotationAxisInParentLocal = row.axis;
    }
}

const ManControl0::JointInfo* ManControl0::FindJointInfo(const ManPart* part) const {
    const JointEntry* e = const_cast<ManControl0*>(this)->FindJointEntry(part);
    return e ? &e->info : nullptr;
}

ManControl0::JointEntry* ManControl0::FindJointEntry(const ManPart* part) {
    // The stored pointer first: a liveness check for every entry passed over costs more than the rest.
    for (int i = 0; i < jointInfoCount; ++i) {
        JointEntry& e = jointInfos[static_cast<size_t>(i)];
        if (e.part.Key() == part && e.part.Get() == part) return &e;
    }
    return nullptr;
}

const engine::Quat& ManControl0::AngleAxisMemo::Get(float angleDeg, const Vec3& ax) {
    // Compared bit for bit: -0 and 0 may give different rotations.
    auto same = [](float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); };
    if (!set || !same(angleDeg, angle) || !same(ax.x, axis.x) || !same(ax.y, axis.y) || !same(ax.z, axis.z)) {
        rotation = engine::math::AngleAxis(angleDeg, ax);
        angle = angleDeg;
        axis = ax;
        set = true;
    }
    return rotation;
}

Vec3 ManControl0::PartEnd(const ManPart& part) const {
    if (!stepRotationsOn) return part.EndPos();
    return stepEnds.Get(part, [](const ManPart& p) { return p.EndPos(); });
}

Quat ManControl0::BodyRotation(const engine::Rigidbody& rb) const {
    if (!stepRotationsOn) return rb.Rotation();
    return stepRotations.Get(rb, [](const engine::Rigidbody& b) { return b.Rotation(); });
}

const PidControllerQ& ManControl0::Controller(int index) const {
    const PidControllerQ* all[9] = {&shoulderLPid, &shoulderRPid, &elbowLPid, &elbowRPid, &hipsLPid,
                                    &hipsRPid,     &kneeLPid,     &kneeRPid,  &chestPid};
    return *all[(index >= 0 && index < 9) ? index : 8];
}

void ManControl0::ResetControllers() {
    for (PidControllerQ* pid : {&shoulderLPid, &shoulderRPid, &elbowLPid, &elbowRPid, &hipsLPid, &hipsRPid, &kneeLPid,
                                &kneeRPid, &chestPid})
        pid->ResetError();
}

void ManControl0::LoadGains(const MotionSettings& s) {
    shoulderLPid.SetSettings(s.shoulderPid);
    shoulderRPid.SetSettings(s.shoulderPid);
    elbowLPid.SetSettings(s.elbowPid);
    elbowRPid.SetSettings(s.elbowPid);
    hipsLPid.SetSettings(s.hipsPid);
    hipsRPid.SetSettings(s.hipsPid);
    kneeLPid.SetSettings(s.kneePid);
    kneeRPid.SetSettings(s.kneePid);
    chestPid.SetSettings(s.chestPid);
}

// --- One step ----------------------------------------------------------------------------------

// A step reads this controller, every part, its transform and its body many times. With many
// bodies in the world the physics step has pushed them out of the cache by then, and read one
// after another each miss would wait for the last: they are all asked for at once first.
void ManControl0::PrefetchBody() const {
    const Man* m = man.Get();
    engine::PrefetchObject(this);
    engine::PrefetchRange(hitResultBuffer.data(), 2 * sizeof(engine::RaycastHit));
    engine::PrefetchObject(m);
    m->GetTransform()->PrefetchPose();
    const auto& p = m->Parts();
    // In stages, one pointer deeper each, so that each stage's misses are in flight together.
    constexpr int n = Man::ManParts::kCount;
    ManPart* parts[n];
    const engine::Rigidbody* bodies[n] = {};
    for (int i = 0; i < n; ++i) {
        parts[i] = p.At(i);
        if (parts[i]) engine::PrefetchSpan(parts[i]->type, parts[i]->end);  // the rest is for cuts and looks
    }
    for (int i = 0; i < n; ++i) {
        if (!parts[i]) continue;
        parts[i]->GetTransform()->PrefetchPose();
        bodies[i] = parts[i]->Rigidbody();
        if (bodies[i]) bodies[i]->Prefetch(0);
    }
    if (const EyeControl* eyes = p.Eyes()) {
        // The eyes hang below the head through objects of their own, whose poses the eyes read.
        engine::PrefetchObject(eyes);
        eyes->GetTransform()->PrefetchPose();
        for (const engine::Transform* eye : {eyes->eyeL.Get(), eyes->eyeR.Get()})
            for (const engine::Transform* t = eye; t && t != eyes->GetTransform(); t = t->Parent()) t->PrefetchPose();
    }
    for (int stage = 1; stage < engine::Rigidbody::kPrefetchStages; ++stage)
        for (const engine::Rigidbody* rb : bodies)
            if (rb) rb->Prefetch(stage);
}

void ManControl0::ManualFixedUpdate(float deltaTime, Motion motion, const Vec3& lookTargetPosition, float powerFactor) {
    Man* m = man.Get();
    if (!m) return;
    PrefetchBody();
    // Nothing moves the bodies from here to the gimmick reports, whose handlers may.
    stepRotations.count = stepEnds.count = 0;
    stepRotationsOn = true;
    if (motion != Motion::None && motion != Motion::Idle && motion != Motion::Sprint && motion != Motion::ArcherFire) {
        // A caller's mistake must not stop the game: the body goes limp for this step.
        engine::Log::ErrorF("ManControl0: unknown motion {}; treated as None", static_cast<int>(motion));
        motion = Motion::None;
    }
    ApplyDrag();
    UpdateCenterOfMass();
    UpdateGrounding();
    // A blown-up simulation is stopped before it feeds on itself.
    if (Energy() - prevEnegry > settings.explosionThreshold)
        for (ManPart* part : m->EnumerateParts())
            if (engine::Rigidbody* rb = part->Rigidbody()) {
                rb->SetVelocity(engine::math::Zero);
                rb->SetAngularVelocity(engine::math::Zero);
            }
    for (ManPart* part : m->EnumerateParts())
        if (engine::Rigidbody* rb = part->Rigidbody())
            if (rb->MaxAngularVelocity() != kMaxAngularVelocity) rb->SetMaxAngularVelocity(kMaxAngularVelocity);

    if (motion != PrevMotion()) {
        ResetControllers();
        if (motion != Motion::None) LoadGains(GetMotionSettings(motion));
    }
    bool pivotFootIsLeft = false;
    if (motion != Motion::None) {
        const MotionSettings& s = GetMotionSettings(motion);
        pivotFootIsLeft = CalcPivotFoot(s.pivotVelocityFactor, s.pivotSwitchThreshold);
        FixedUpdateMotion(deltaTime, s, pivotFootIsLeft, lookTargetPosition, powerFactor);
    }

    // Each gimmick hears once per step, with its latest contact. A handler may destroy this body
    // at once, so the reports are swapped out first and the walk stops when the body is gone.
    stepRotationsOn = false;
    engine::Ref<ManControl0> self(this);
    gimmickReportsInFlight.swap(collisionGimmickInfos);
    for (CollisionGimmickInfo& info : gimmickReportsInFlight) {
        if (info.gimmickComponent) info.Gimmick->OnHitMan(*this, info.Velocity);
        if (!self || !man) return;
    }
    gimmickReportsInFlight.clear();

    for (ManPart* part : m->EnumerateParts()) part->ManualFixedUpdate(deltaTime);

    if (EyeControl* eyes = m->Parts().Eyes()) {
        Vec3 look = lookTargetPosition;
        if (motion == Motion::None)
            if (ManPart* head = m->Parts().Head()) {
                engine::Rigidbody* rb = head->Rigidbody();
                const Vec3 pos = rb ? rb->Position() : head->GetTransform()->Position();
                look = pos + head->GetTransform()->Forward() * 100.0f;
            }
        eyes->ManualFixedUpdate(deltaTime, look);
    }

    prevIsGroundingL = isGroundingL;
    prevIsGroundingR = isGroundingR;
    prevPivotFootIsLeft = motion != Motion::None && pivotFootIsLeft;
    prevEnegry = Energy();
    SetPrevMotion(motion);
}

void ManControl0::ApplyDrag() {
    for (ManPart* part : man->EnumerateParts())
        if (engine::Rigidbody* rb = part->Rigidbody()) rb->SetVelocity(rb->Velocity() * kDrag);
}

void ManControl0::UpdateCenterOfMass() {
    const Vec3 g = engine::PhysicsWorld::Of(*GetGameObject()->GetScene()).Gravity();
    float totalMass = 0, potential = 0, rotational = 0;
    Vec3 c(0), v(0);
    for (ManPart* part : man->EnumerateParts()) {
        engine::Rigidbody* rb = part->Rigidbody();
        if (!rb) continue;
        const float mass = rb->Mass();
        const Vec3 com = rb->WorldCenterOfMass();
        const Vec3 w = rb->AngularVelocity();
        const Vec3 inertia = rb->InertiaTensor();
        totalMass += mass;
        c += mass * com;
        v += mass * rb->Velocity();
        potential += mass * -g.y * com.y;
        rotational += w.x * w.x * inertia.x + w.y * w.y * inertia.y + w.z * w.z * inertia.z;
    }
    if (totalMass > 0) {
        c /= totalMass;
        v /= totalMass;
    }
    SetCenterOfMass(c);
    currentVelocity = v;
    SetVelocity(velocityFilter.Update(v));
    SetMass(totalMass);
    SetEnergy(rotational + potential + 0.5f * totalMass * glm::dot(v, v));
}

void ManControl0::UpdateGrounding() {
    const auto& p = man->Parts();
    ManPart* hips = p.Hips();
    int count = 0;
    if (hips) {
        const Vec3 origin = Position();
        // The cast starts inside the hips and the tackle trigger: the body's own parts are left out,
        // as they are never ground and would cost an overlap test each.
        count = engine::Physics::SphereCastNonAlloc(origin, settings.groundingRaycastRadius, -engine::math::Up,
                                                    hitResultBuffer, settings.groundingRaycastDistance,
                                                    engine::Physics::DefaultRaycastLayers,
                                                    engine::Physics::QueryTriggerInteraction::UseGlobal, man->GetTransform());
    }
    bool found = false;
    float groundY = 0;
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = hitResultBuffer[static_cast<size_t>(i)];
        engine::Collider* c = hit.collider;
        if (c && c->GetGameObject()->GetComponent<Ground>()) {
            found = true;
            groundY = hit.point.y;
            groundPoint = hit.point;
            // A wall or a starting overlap gives no usable plane: then the ground counts as level.
            groundNormal = hit.normal.y > 0.5f ? glm::normalize(hit.normal) : engine::math::Up;
            break;
        }
    }
    SetIsDetectingGround(found);
    // Without ground the pivot choice still runs, on a height that means nothing.
    groundPosY = found ? groundY : engine::Random::Range(-1000.0f, 1000.0f);
    if (!found) {
        isGroundingL = isGroundingR = false;
        return;
    }
    const float threshold = settings.groundingThresholdDistance;
    ManPart* legL = p.LegL();
    ManPart* legR = p.LegR();
    // Measured from the ground's plane, not its height under the hips: on a slope a foot half a
    // stride ahead stands higher or lower than that by more than the threshold.
    auto standing = [&](ManPart* leg) {
        return leg && std::abs(glm::dot(PartEnd(*leg) - groundPoint, groundNormal)) <= threshold;
    };
    isGroundingL = standing(legL);
    isGroundingR = standing(legR);
}

const ManControl0::MotionSettings& ManControl0::GetMotionSettings(Motion motion) const {
    switch (motion) {
        case Motion::Idle: return idleSettings;
        case Motion::Sprint: return sprintSettings;
        case Motion::ArcherFire: return archerFireSettings;
        default: break;
    }
    throw std::out_of_range("ManControl0: no settings for motion " + std::to_string(static_cast<int>(motion)));
}

bool ManControl0::CalcPivotFoot(float velocityFactor, float switchThreshold) const {
    const auto& p = man->Parts();
    ManPart* footL = p.LegL() ? p.LegL() : p.ThighL();
    ManPart* footR = p.LegR() ? p.LegR() : p.ThighR();
    Vec3 g = CenterOfMass();
    g.y = groundPosY;
    float scoreL = footL ? 0.0f : kMissingFootPenalty;
    float scoreR = footR ? 0.0f : kMissingFootPenalty;
    if (footL) {
        const Vec3 d = g - PartEnd(*footL);
        scoreL += glm::dot(d, d);
    }
    if (footR) {
        const Vec3 d = g - PartEnd(*footR);
        scoreR += glm::dot(d, d);
    }
    ManPart* hips = p.Hips();
    engine::Rigidbody* hipsBody = hips ? hips->Rigidbody() : nullptr;
    const Vec3 f = engine::math::HorizontalDirection(Forward());
    const float h = hipsBody ? glm::dot(f, hipsBody->Velocity()) : 0.0f;
    // A foot swinging forward faster than the hips is stepping, not bearing the weight.
    if (footL && footL->Rigidbody()) scoreL += (glm::dot(f, footL->Rigidbody()->GetPointVelocity(PartEnd(*footL))) - h) * velocityFactor;
    if (footR && footR->Rigidbody()) scoreR += (glm::dot(f, footR->Rigidbody()->GetPointVelocity(PartEnd(*footR))) - h) * velocityFactor;
    if (prevPivotFootIsLeft) return !(scoreL > scoreR + switchThreshold);
    return scoreL + switchThreshold < scoreR;
}

void ManControl0::FixedUpdateMotion(float deltaTime, const MotionSettings& s, bool pivotFootIsLeft,
                                    const Vec3& lookTargetPosition, float powerFactor) {
    const auto& p = man->Parts();
    const bool L = pivotFootIsLeft;
    if (s.enableShoulderControl) {
        UpdateJointPid(deltaTime, p.UpperArmL(), shoulderLPid, L ? s.pivotShoulderTargetAngle : s.steppingShoulderTargetAngle, powerFactor);
        UpdateJointPid(deltaTime, p.UpperArmR(), shoulderRPid, L ? s.steppingShoulderTargetAngle : s.pivotShoulderTargetAngle, powerFactor);
    }
    if (s.enableElbowControl) {
        UpdateJointPid(deltaTime, p.ForearmL(), elbowLPid, L ? s.pivotElbowTargetAngle : s.steppingElbowTargetAngle, powerFactor);
        UpdateJointPid(deltaTime, p.ForearmR(), elbowRPid, L ? s.steppingElbowTargetAngle : s.pivotElbowTargetAngle, powerFactor);
    }
    if (s.enableHipsControl) {
        UpdateJointPid(deltaTime, p.ThighL(), hipsLPid, L ? s.pivotHipsTargetAngle : s.steppingHipsTargetAngle, powerFactor);
        UpdateJointPid(deltaTime, p.ThighR(), hipsRPid, L ? s.steppingHipsTargetAngle : s.pivotHipsTargetAngle, powerFactor);
    }
    if (s.enableKneeControl) {
        // The pivot leg's knee takes the stepping angle, the swinging knee the pivot angle.
        UpdateJointPid(deltaTime, p.LegL(), kneeLPid, L ? s.steppingKneeTargetAngle : s.pivotKneeTargetAngle, powerFactor);
        UpdateJointPid(deltaTime, p.LegR(), kneeRPid, L ? s.pivotKneeTargetAngle : s.steppingKneeTargetAngle, powerFactor);
    }

    ManPart* hips = p.Hips();
    engine::Rigidbody* hipsBody = hips ? hips->Rigidbody() : nullptr;
    Vec3 lookDirection = engine::math::Zero;
    if (hipsBody) {
        const Vec3 position = Position();
        Vec3 d = lookTargetPosition;
        d.y = position.y;
        d -= position;
        lookDirection = engine::math::HorizontalDirection(d);
        const Quat look = engine::math::LookRotation(d, engine::math::Up);
        const Quat pitch = engine::math::AngleAxis(s.chestPitchTargetAngle, engine::math::Right);
        const Vec3 torque = chestPid.Update(BodyRotation(*hipsBody), look * pitch, deltaTime);
        hipsBody->AddTorque(torque, ForceMode::Acceleration);
    }

    // Pinning the standing foot: every part is slowed by the foot's slip, which is what pushes
    // the body forward over the foot and steers it.
    ManPart* legL = p.LegL();
    ManPart* legR = p.LegR();
    ManPart* pinned = nullptr;
    if (L && prevPivotFootIsLeft && prevIsGroundingL && isGroundingL && legL) pinned = legL;
    if (!L && !prevPivotFootIsLeft && prevIsGroundingR && isGroundingR && legR) pinned = legR;
    if (pinned && pinned->Rigidbody()) {
        const bool toLook = s.footFrictionSteersToLook && lookDirection != engine::math::Zero;
        const Vec3 a = PinningAcceleration(*pinned, s, toLook ? lookDirection : engine::math::HorizontalDirection(Forward()));
        for (ManPart* part : man->EnumerateParts())
            if (engine::Rigidbody* rb = part->Rigidbody()) rb->AddForce(a, ForceMode::Acceleration);
    }
}

Vec3 ManControl0::PinningAcceleration(ManPart& foot, const MotionSettings& s, const Vec3& heading) const {
    const float k = settings.footFrictionPowerFactor;
    Vec3 a = -k * PinningSlip(foot, s.footFrictionSideFromBody, heading);
    if (s.footFrictionSteersToLook) {
        // Braking along the new direction while the body still runs the old way after a turn
        // spends the grip on the wrong thing and vaults the body over the planted leg into a long
        // flight off course; and a brake past the body's own forward speed throws it backwards.
        Vec3 v = currentVelocity;
        v.y = 0;
        const float forward = glm::dot(heading, v), along = glm::dot(heading, a);
        if (along < 0) {
            const bool onCourse = forward > 0 && forward >= glm::length(v) * kOnCourseCos;
            a += heading * ((onCourse ? std::max(along, -k * forward) : 0.0f) - along);
        }
    }
    // A grip holds so much and no more: a foot that counts as standing while it sweeps over the
    // ground at running speed would otherwise throw the whole body by metres per second in one
    // step (what set off the blow-up guard in ordinary sprints).
    const float cap = settings.footFrictionMaxAcceleration, size = glm::length(a);
    if (cap > 0 && size > cap) a *= cap / size;
    return a;
}

Vec3 ManControl0::PinningSlip(ManPart& foot, bool sideFromBody) const {
    return PinningSlip(foot, sideFromBody, engine::math::HorizontalDirection(Forward()));
}

Vec3 ManControl0::PinningSlip(ManPart& foot, bool sideFromBody, const Vec3& heading) const {
    Vec3 w = foot.Rigidbody()->GetPointVelocity(PartEnd(foot));
    w.y = 0;
    if (!sideFromBody) return w;
    // Across the heading the foot's slip is mostly the body rolling over it (the foot is a metre
    // below the hips), and pinning it threw the body sideways after a turn; the grip should stop
    // the body's own sideways drift instead: this step's, as the moving average lags by some
    // 40 ms, in which the bounded pull overshot a turn by metres per second.
    const Vec3& f = heading;
    Vec3 v = currentVelocity;
    v.y = 0;
    return f * glm::dot(f, w) + (v - f * glm::dot(f, v));
}

void ManControl0::UpdateJointPid(float deltaTime, ManPart* part, PidControllerQ& pid, float targetRotationAngle,
                                 float powerFactor) {
    if (!part) return;
    JointEntry* entry = FindJointEntry(part);
    if (!entry) {
        engine::Log::Error("知らないパーツ");
        return;
    }
    const JointInfo* info = &entry->info;
    ManPart* parent = info->parent.Get();
    engine::Rigidbody* body = part->Rigidbody();
    engine::Rigidbody* parentBody = parent ? parent->Rigidbody() : nullptr;
    if (!body || !parentBody) return;
    const Quat P = BodyRotation(*parentBody);
    const Quat target = P * entry->target.Get(targetRotationAngle, info->rotationAxisInParentLocal) *
                        entry->rest.Get(info->defaultRotationAngle, info->defaultRotationAxisInParentLocal);
    const Vec3 torque = pid.Update(BodyRotation(*body), target, deltaTime) * powerFactor;
    body->AddTorque(torque, ForceMode::Acceleration);
}

// --- Contacts ----------------------------------------------------------------------------------

void ManControl0::OnCollisionEnterPart(ManPart& sender, const engine::Collision& collision) {
    engine::GameObject* other = collision.gameObject;
    IManPartEventReceiver* o = owner.Get();
    const Vec3 rv = collision.relativeVelocity;
    if (FindInParents<Ground>(other) && glm::dot(rv, rv) > kHardGroundHitSqrSpeed && o) o->OnHitGround(sender, collision);
    engine::Component* gimmickComponent = nullptr;
    if (IGimmickHitReceiver* gimmick = FindGimmick(other, gimmickComponent)) {
        const int id = gimmickComponent->GetGameObject()->GetInstanceID();
        auto it = std::lower_bound(collisionGimmickInfos.begin(), collisionGimmickInfos.end(), id,
                                   [](const CollisionGimmickInfo& e, int key) { return e.id < key; });
        if (it == collisionGimmickInfos.end() || it->id != id) {
            CollisionGimmickInfo info;
            info.id = id;
            info.Gimmick = gimmick;
            info.gimmickComponent.Reset(gimmickComponent);
            it = collisionGimmickInfos.insert(it, info);
        }
        it->Velocity = rv;
    }
    if (o) o->OnCollisionEnterPart(sender, collision);
}

void ManControl0::OnTriggerEnterPart(ManPart& sender, engine::Collider& other) {
    const bool isFoot = sender.Type() == ManPart::PartType::LegL || sender.Type() == ManPart::PartType::LegR;
    if (isFoot)
        if (Ground* ground = FindInParents<Ground>(other.GetGameObject()))
            collisionGroundsPerParts[sender.Type()].emplace(ground->GetGameObject()->GetInstanceID(), ground);
    IManPartEventReceiver* o = owner.Get();
    if (o) o->OnTriggerEnterPart(sender, other);
}

void ManControl0::OnTriggerExitPart(ManPart& sender, engine::Collider& other) {
    const bool isFoot = sender.Type() == ManPart::PartType::LegL || sender.Type() == ManPart::PartType::LegR;
    if (isFoot)
        if (Ground* ground = FindInParents<Ground>(other.GetGameObject())) {
            auto it = collisionGroundsPerParts.find(sender.Type());
            if (it != collisionGroundsPerParts.end()) it->second.erase(ground->GetGameObject()->GetInstanceID());
        }
    IManPartEventReceiver* o = owner.Get();
    if (o) o->OnTriggerExitPart(sender, other);
}

// --- Looks and whole-body operations -------------------------------------------------------------

void ManControl0::ManualUpdate(float deltaTime) {
    Man* m = man.Get();
    if (!m) return;
    for (ManPart* part : m->EnumerateParts()) part->ManualUpdate(deltaTime);
    if (EyeControl* eyes = m->Parts().Eyes()) eyes->ManualUpdate(deltaTime);
}

void ManControl0::SetMaterial(MaterialPtr d, MaterialPtr cut, MaterialPtr dead, MaterialPtr deadCut, MaterialPtr flash,
                              MaterialPtr lidDefault, MaterialPtr lidFlash) {
    Man* m = man.Get();
    if (!m) return;
    if (!flash) flash = d;
    const MaterialPtr cutFace = cut ? cut : d;
    for (ManPart* part : m->EnumerateParts())
        part->SetMaterial(d, cutFace, dead ? dead : d, deadCut ? deadCut : cutFace, flash);
    if (EyeControl* eyes = m->Parts().Eyes()) eyes->SetMaterial(lidDefault ? lidDefault : d, lidFlash ? lidFlash : flash);
}

void ManControl0::SetSkins(const std::vector<SkinData>& skins) {
    Man* m = man.Get();
    if (!m) return;
    const auto& p = m->Parts();
    for (const SkinData& skin : skins) {
        MaterialPtr material, deadMaterial;
        LoadMaterials(skin, material, deadMaterial);
        if (!material) continue;
        if (!deadMaterial) deadMaterial = DarkenedCopy(*material, 0.6f);
        ManPart* targets[4] = {nullptr, nullptr, nullptr, nullptr};
        switch (skin.SkinType()) {
            case SkinData::Type::Head: targets[0] = p.Head(); break;
            case SkinData::Type::Body: targets[0] = p.Hips(); break;
            case SkinData::Type::Arms:
                targets[0] = p.UpperArmL(), targets[1] = p.UpperArmR(), targets[2] = p.ForearmL(), targets[3] = p.ForearmR();
                break;
            case SkinData::Type::Legs:
                targets[0] = p.ThighL(), targets[1] = p.ThighR(), targets[2] = p.LegL(), targets[3] = p.LegR();
                break;
        }
        for (ManPart* part : targets)
            if (part) part->SetSkin(material, deadMaterial);
    }
}

void ManControl0::StartFlash(float seconds) {
    Man* m = man.Get();
    if (!m) return;
    for (ManPart* part : m->EnumerateParts()) part->StartFlash(seconds);
    if (EyeControl* eyes = m->Parts().Eyes()) eyes->StartFlash(seconds);
}

void ManControl0::AddForce(const Vec3& force, ForceMode mode) {
    Man* m = man.Get();
    if (!m) return;
    for (ManPart* part : m->EnumerateParts())
        if (engine::Rigidbody* rb = part->Rigidbody()) rb->AddForce(force, mode);
}

void ManControl0::Teleport(const Vec3& position) {
    Man* m = man.Get();
    if (ManPart* hips = m ? m->Parts().Hips() : nullptr) hips->GetTransform()->SetPosition(position);
}

void ManControl0::EyeShock(float time) {
    Man* m = man.Get();
    if (EyeControl* eyes = m ? m->Parts().Eyes() : nullptr) eyes->Shock(time);
}

}  // namespace game
