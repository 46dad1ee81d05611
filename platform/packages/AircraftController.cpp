/*
 * Flies a body by working out a new attitude, speed and velocity from the inputs at each physics
 * step. onEnable takes gravity off the body and picks the starting speed. fixedUpdate reads the
 * body's rotation back as yaw, pitch and bank, changes those by the inputs and the height limits,
 * and writes the result to the body as velocities or, for a kinematic one, as a pose to move to.
 * The speed is carried from step to step in `speed` rather than measured from the body, and update
 * uses it to spin the propeller.
 */
#include "platform/packages/AircraftController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180;
constexpr float kGravity = 9.81f;
// Attitudes stay short of straight up, down and inverted: an arcade aircraft, no loops.
constexpr float kPitchLimit = 80;
constexpr float kBankLimit = 85;
// How far below it looks for the ground (and so how high `altitude` reads).
constexpr float kGroundReach = 500;

// Stops at the target instead of passing it: from 0.5 toward 0 with a step of 1 it gives max(-0.5,
// 0) = 0. The step must not be negative.
float moveToward(float value, float target, float step) {
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

// Brings an angle into -180..180: 190 becomes 370, then 10, then -170. fmod keeps the sign of its
// input, so a negative remainder needs the extra turn: -190 gives -10, then 350, then 170.
float wrapDegrees(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    return (a < 0 ? a + 360.0f : a) - 180.0f;
}

// Sets `bad` but never clears it, so one flag can gather the outcome of several inputs.
float sane(float v, bool& bad) {
    if (!std::isfinite(v)) {
        bad = true;
        return 0;
    }
    return std::clamp(v, -1.0f, 1.0f);
}

// The attitude as yaw (right positive), pitch (nose up positive) and bank (right wing down
// positive), degrees.
glm::quat attitude(float yaw, float pitch, float bank) {
    // Applied right to left: bank about the nose, then pitch, then yaw about the world's up. Pitch
    // and bank are negated because a positive turn about X drops the nose and one about Z lifts
    // the right wing. readAttitude undoes this same order, so the two must change together.
    return glm::angleAxis(yaw * kDeg, glm::vec3(0, 1, 0)) *
           glm::angleAxis(-pitch * kDeg, glm::vec3(1, 0, 0)) *
           glm::angleAxis(-bank * kDeg, glm::vec3(0, 0, 1));
}

// Yaw and pitch come from where the nose points; taking them out leaves a turn about Z alone,
// whose half angle is atan2(z, w). The wrap is needed because q and -q are the same rotation but
// give banks 360 degrees apart. The clamp keeps a rounding error just past 1 from making asin
// return NaN.
void readAttitude(const glm::quat& q, float& yaw, float& pitch, float& bank) {
    const glm::vec3 f = q * glm::vec3(0, 0, 1);
    pitch = std::asin(std::clamp(f.y, -1.0f, 1.0f)) / kDeg;
    yaw = std::atan2(f.x, f.z) / kDeg;
    const glm::quat rest = glm::inverse(attitude(yaw, pitch, 0)) * q;
    bank = wrapDegrees(-2 * std::atan2(rest.z, rest.w) / kDeg);
}

}  // namespace

void AircraftController::describe(TypeInfo<AircraftController>& t) {
    t.field("simpleControl", &AircraftController::simpleControl)
        .field("directVelocity", &AircraftController::directVelocity)
        .field("axisInput", &AircraftController::axisInput)
        .field("turnInput", &AircraftController::turnInput)
        .field("throttleInput", &AircraftController::throttleInput)
        .field("cruiseSpeed", &AircraftController::cruiseSpeed)
        .field("minSpeed", &AircraftController::minSpeed)
        .field("maxSpeed", &AircraftController::maxSpeed)
        .field("acceleration", &AircraftController::acceleration)
        .field("maxBank", &AircraftController::maxBank)
        .field("maxPitch", &AircraftController::maxPitch)
        .field("rollRate", &AircraftController::rollRate)
        .field("pitchRate", &AircraftController::pitchRate)
        .field("turnRate", &AircraftController::turnRate)
        .field("autoLevel", &AircraftController::autoLevel)
        .field("climbSpeedChange", &AircraftController::climbSpeedChange)
        .field("velocityResponse", &AircraftController::velocityResponse)
        .field("minAltitude", &AircraftController::minAltitude)
        .field("maxAltitude", &AircraftController::maxAltitude)
        .field("propeller", &AircraftController::propeller)
        .field("speed", &AircraftController::speed)
        .field("altitude", &AircraftController::altitude)
        .field("bankAngle", &AircraftController::bankAngle)
        .field("pitchAngle", &AircraftController::pitchAngle)
        .field("heading", &AircraftController::heading);
}

void AircraftController::onEnable() {
    Rigidbody* body = getComponent<Rigidbody>();
    if (body == nullptr) {
        if (!reported_) {
            reported_ = true;
            Log::error("PACKAGES: \"" + object().path() +
                       "\": AircraftController needs a Rigidbody on its object; it does not fly");
        }
        return;
    }
    // The flight model holds it up; gravity would only fight it.
    body->useGravity = false;
    // update lays the whole spin angle on this base each frame, so rounding does not build up in
    // the node's rotation.
    if (Node* p = propeller.get()) {
        propellerBase_ = p->localRotation();
    }
    // Only the first enabling sets the speed; an aircraft switched off and on again keeps what it
    // had.
    if (!speedSet_) {
        // It starts out flying, at cruise along its nose.
        speedSet_ = true;
        speed = std::clamp(cruiseSpeed, std::min(minSpeed, maxSpeed), std::max(minSpeed, maxSpeed));
        // A body that was already given a velocity keeps it.
        if (!body->isKinematic && body->velocity == glm::vec3(0)) {
            body->velocity = node().forward() * speed;
        }
    }
}

// Gives the distance to the first hit that is not the aircraft itself, or -1 for none. That is the
// nearest ground only as long as raycastAll lists its hits by distance. `hits_` is a member so
// that its storage is reused from step to step.
float AircraftController::groundBelow(Rigidbody& body, const glm::vec3& from, float reach) {
    PhysicsModule* physics = PhysicsModule::find();
    if (physics == nullptr) {
        return -1;
    }
    hits_.clear();
    physics->raycastAll(from, glm::vec3(0, -1, 0), reach, hits_, {}, QueryTriggers::ignore);
    for (const RaycastHit& h : hits_) {
        // Its own colliders, and what it carries, are no ground.
        if (h.rigidbody.get() == &body || h.object.get() == &object()) {
            continue;
        }
        return h.distance;
    }
    return -1;
}

void AircraftController::fixedUpdate() {
    Rigidbody* body = getComponent<Rigidbody>();
    if (body == nullptr) {
        return;
    }
    const float dt = engine().time().fixedDeltaTime();
    const glm::vec3 position = body->position();
    const glm::quat rotation = body->rotation();
    float yaw = 0, pitch = 0, bank = 0;
    readAttitude(rotation, yaw, pitch, bank);

    bool bad = false;
    const glm::vec2 axis(sane(axisInput.x, bad), sane(axisInput.y, bad));
    const float turn = sane(turnInput, bad);
    const float throttle = sane(throttleInput, bad);
    if (bad && !badInput_) {
        badInput_ = true;
        Log::error("PACKAGES: \"" + object().path() +
                   "\": AircraftController: an input is not a number; taken as 0");
    }
    const float bankLimit = std::clamp(maxBank, 0.0f, kBankLimit);
    const float pitchLimit = std::clamp(maxPitch, 0.0f, kPitchLimit);

    // Attitude.
    if (simpleControl) {
        // The stick is the attitude wanted; it is reached in about a quarter of a second.
        const float wantBank = axis.x * bankLimit;
        const float wantPitch = axis.y * pitchLimit;
        // The step shrinks with the gap and is capped by the rate. With a 0.02 s step and the
        // default 100 degrees per second, a gap of 55 would ask for 4.4 degrees but gets 2, while
        // a gap of 10 gets 0.8. The rates must not be negative, or the clamp's bounds would cross.
        bank += std::clamp((wantBank - bank) * 4 * dt, -rollRate * dt, rollRate * dt);
        pitch += std::clamp((wantPitch - pitch) * 3 * dt, -pitchRate * dt, pitchRate * dt);
    } else {
        bank += axis.x * rollRate * dt;
        pitch += axis.y * pitchRate * dt;
        // Levelling starts only with the stick within 0.05 of centre, each axis by itself, so a
        // held bank does not stop the nose from coming level. Pitch levels at half the rate of
        // bank.
        if (std::abs(axis.x) < 0.05f) {
            bank = moveToward(bank, 0, autoLevel * dt);
        }
        if (std::abs(axis.y) < 0.05f) {
            pitch = moveToward(pitch, 0, autoLevel * 0.5f * dt);
        }
        bank = std::clamp(bank, -kBankLimit, kBankLimit);
        pitch = std::clamp(pitch, -kPitchLimit, kPitchLimit);
    }

    // Keep clear of the ground below: the lower, the steeper it climbs away.
    const float floor = std::max(minAltitude, 0.0f);
    // With the default floor of 8 the reach is 500; only a floor above about 167 lengthens it.
    const float reach = std::max(floor * 3, kGroundReach);
    altitude = groundBelow(*body, position, reach);
    float urgency = 0;
    // An altitude of -1 means nothing was found below, so it must not count as being too low.
    // Asking for a floor above 0 also keeps the division sound.
    if (floor > 0 && altitude >= 0 && altitude < floor) {
        urgency = std::clamp((floor - altitude) / floor, 0.0f, 1.0f);
        // Only ever raises the nose. With a floor of 8 and an altitude of 2 the urgency is 0.75,
        // so the pitch is at least 0.75 * 35 = 26.25 degrees. The 20 leaves a way to climb when
        // `maxPitch` is small.
        pitch = std::max(pitch, urgency * std::max(pitchLimit, 20.0f));
    }
    if (maxAltitude > 0 && position.y > maxAltitude) {
        const float over = std::clamp((position.y - maxAltitude) / 10, 0.0f, 1.0f);
        // The push down grows over the first 10 m above the ceiling, to -17.5 degrees with the
        // default `maxPitch`. It comes after the ground rule, so where both apply the ceiling
        // decides the pitch.
        pitch = std::min(pitch, -over * std::max(pitchLimit, 10.0f) * 0.5f);
    }

    // Speed: the throttle's wish, less what a climb costs; never below the stall.
    const float low = std::min(minSpeed, maxSpeed);
    const float high = std::max(minSpeed, maxSpeed);
    const float cruise = std::clamp(cruiseSpeed, low, high);
    // The two halves of the throttle have their own scale, so that centred is exactly cruise. With
    // 25, 40 and 70, a throttle of 0.5 asks for 55 and -1 asks for 25.
    float wanted =
        throttle >= 0 ? cruise + throttle * (high - cruise) : cruise + throttle * (cruise - low);
    wanted -= std::sin(pitch * kDeg) * climbSpeedChange;
    speed = moveToward(speed, wanted, std::max(acceleration, 0.0f) * dt);
    // The climb term can carry the wish outside the range, as in a dive at full throttle, so the
    // result is held to it here.
    speed = std::clamp(speed, low, high);

    // Heading: the rudder, and the turn a bank makes.
    const float banked = kGravity * std::tan(bank * kDeg) / std::max(speed, 1.0f) / kDeg;
    yaw = wrapDegrees(yaw + (turn * turnRate + banked) * dt);

    const glm::quat next = attitude(yaw, pitch, bank);
    bankAngle = bank;
    pitchAngle = pitch;
    heading = yaw < 0 ? yaw + 360 : yaw;

    const glm::vec3 wantVelocity = next * glm::vec3(0, 0, speed);
    glm::vec3 velocity = wantVelocity;
    if (!directVelocity) {
        // The exponential gives the same lag whatever the step length. A 0.02 s step with a
        // response of 0.35 closes about 5.6% of the gap. The 0.01 keeps a response of zero from
        // dividing by zero.
        const float follow = 1 - std::exp(-dt / std::max(velocityResponse, 0.01f));
        velocity = body->velocity + (wantVelocity - body->velocity) * follow;
    }
    if (urgency > 0) {
        // Acts on the velocity directly, so the climb does not wait for the velocity to follow the
        // nose. Being 6 m short of the floor gives at least 9 m/s upward.
        velocity.y = std::max(velocity.y, (floor - altitude) * 1.5f);
    }

    if (body->isKinematic) {
        body->movePosition(position + velocity * dt);
        body->moveRotation(next);
        return;
    }
    // The turn from the present rotation to the next one, in world axes. Negating it when w is
    // below 0 picks the shorter way round, at most 180 degrees.
    glm::quat turnBy = next * glm::inverse(rotation);
    if (turnBy.w < 0) {
        turnBy = -turnBy;
    }
    const float angle = 2 * std::acos(std::clamp(turnBy.w, -1.0f, 1.0f));
    const glm::vec3 axisOf(turnBy.x, turnBy.y, turnBy.z);
    const float s = glm::length(axisOf);
    // Angle over dt is the spin that completes the turn within this one step. For almost no turn
    // the axis has no usable length to divide by, so the spin is set to zero.
    body->angularVelocity = s > 1e-6f ? axisOf / s * (angle / dt) : glm::vec3(0);
    body->velocity = velocity;
}

void AircraftController::update() {
    if (Node* p = propeller.get()) {
        const float dt = engine().time().deltaTime();
        // In radians: 20 a second at no speed and 60 at 40 m/s. Keeping the angle within one turn
        // stops it from losing precision as it grows.
        spin_ = std::fmod(spin_ + (20 + speed) * dt, 2 * kPi);
        p->setLocalRotation(propellerBase_ * glm::angleAxis(spin_, glm::vec3(0, 0, 1)));
    }
}

}  // namespace platform
