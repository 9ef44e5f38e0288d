/*
 * Builds bone hierarchies from model-space definitions, and samples, blends and stacks the poses
 * that move them. Rotations and translations in a pose are relative to rest, so an identity pose
 * reproduces the bind placement. Clips are sampled into poses, which are mixed, overlaid or added
 * bone by bone, then turned into model matrices and finally into skinning matrices. Parents come
 * before children in the bone list, and the matrix pass relies on that order.
 */
#include "engine/render/skeleton.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>

namespace engine {

// A bone of almost no length is treated as pointing up. For an upright bone the result is the
// identity.
Quat bone_basis(Vec3 head, Vec3 tail) {
    Vec3 y = tail - head;
    const float len = glm::length(y);
    y = len > 1e-6f ? y / len : Vec3(0.0f, 1.0f, 0.0f);
    // +x as near the model's +x as the bone allows; a bone along x takes the model's -z side.
    Vec3 ref =
        std::abs(y.x) < 0.9f ? Vec3(1.0f, 0.0f, 0.0f) : Vec3(0.0f, 0.0f, y.x > 0 ? 1.0f : -1.0f);
    // Removing the part of ref along y leaves a perpendicular. The 0.9 limit keeps that remainder
    // at least about 0.44 long, so normalising it is well defined.
    Vec3 x = glm::normalize(ref - y * glm::dot(ref, y));
    const Vec3 z = glm::cross(x, y);
    return glm::quat_cast(glm::mat3(x, y, z));
}

Skeleton::Skeleton(std::string name, const std::vector<BoneDef>& defs) : name_(std::move(name)) {
    for (const BoneDef& d : defs) {
        // Only the bones built so far are searched, which is why a parent listed later fails just
        // like an unknown one.
        if (find(d.name) >= 0)
            throw std::invalid_argument("skeleton " + name_ + ": bone " + d.name + " twice");
        Bone b;
        b.def = d;
        if (d.parent.empty()) {
            if (!bones_.empty())
                throw std::invalid_argument("skeleton " + name_ + ": second root " + d.name);
        } else {
            b.parent = find(d.parent);
            if (b.parent < 0)
                throw std::invalid_argument("skeleton " + name_ + ": bone " + d.name +
                                            " comes before its parent " + d.parent);
        }
        if (bones_.empty() && b.parent >= 0)
            throw std::invalid_argument("skeleton " + name_ + ": the first bone is the root");
        b.length = glm::length(d.tail - d.head);
        const Quat model_rest = bone_basis(d.head, d.tail);
        if (b.parent < 0) {
            b.offset = d.head;
            b.rest = model_rest;
        } else {
            const Bone& p = bones_[static_cast<std::size_t>(b.parent)];
            const Quat parent_rot = glm::quat_cast(glm::mat3(p.bind));
            // The gap between the two joints is measured in model space, then turned into the
            // parent's axes: a child 1 m further along its parent's length gets the offset (0, 1,
            // 0), whichever way the parent points.
            b.offset = glm::inverse(parent_rot) * (d.head - p.def.head);
            // Chosen so that the parent's rotation times rest gives model_rest back.
            b.rest = glm::normalize(glm::inverse(parent_rot) * model_rest);
        }
        b.bind = glm::translate(Mat4(1.0f), d.head) * glm::mat4_cast(model_rest);
        b.inverse_bind = glm::inverse(b.bind);
        bones_.push_back(std::move(b));
    }
}

int Skeleton::find(std::string_view name) const {
    for (std::size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].def.name == name) return static_cast<int>(i);
    return -1;
}

void Skeleton::model_matrices(const Pose& pose, std::vector<Mat4>& out) const {
    out.resize(bones_.size());
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        const Bone& b = bones_[i];
        // Bones the pose does not cover stay at rest.
        const BoneTransform t = i < pose.size() ? pose[i] : BoneTransform{};
        const Mat4 local = glm::translate(Mat4(1.0f), b.offset + t.translation) *
                           glm::mat4_cast(b.rest * t.rotation);
        // The parent's matrix is already final here, because its index is lower than the child's.
        out[i] = b.parent < 0 ? local : out[static_cast<std::size_t>(b.parent)] * local;
    }
}

void Skeleton::skin_matrices(const std::vector<Mat4>& model, std::vector<Mat4>& out) const {
    out.resize(bones_.size());
    // The inverse bind takes a rest-pose vertex into bone space and the model matrix places it in
    // the pose; at rest the two cancel.
    for (std::size_t i = 0; i < bones_.size() && i < model.size(); ++i)
        out[i] = model[i] * bones_[i].inverse_bind;
}

// The index is not checked, so it must name an existing bone.
Quat Skeleton::local_for(int i, Quat parent_model, Quat want) const {
    const Bone& b = bone(i);
    // parent_model * rest * local = want
    return glm::normalize(glm::inverse(b.rest) * glm::inverse(parent_model) * want);
}

// --- clips -------------------------------------------------------------------------------------

namespace {

// Normalised linear blending: keyframes and blended poses lie close together, where it differs
// from a slerp by far less than a low-poly body shows, at a fraction of the cost.
BoneTransform mix(const BoneTransform& a, const BoneTransform& b, float t) {
    Quat qb = b.rotation;
    // A quaternion and its negative are the same rotation. Flipping one takes the shorter way
    // round and keeps the blend of two unit quaternions from shrinking to zero.
    if (glm::dot(a.rotation, qb) < 0.0f) qb = -qb;
    const Quat q(a.rotation.w + (qb.w - a.rotation.w) * t, a.rotation.x + (qb.x - a.rotation.x) * t,
                 a.rotation.y + (qb.y - a.rotation.y) * t,
                 a.rotation.z + (qb.z - a.rotation.z) * t);
    return {glm::normalize(q), a.translation + (b.translation - a.translation) * t};
}

}  // namespace

// A clip without frames leaves out untouched.
void Clip::sample(float t, Pose& out) const {
    if (frames.empty()) return;
    const std::size_t n = frames.size();
    out.resize(frames.front().size());
    if (n == 1 || length <= 0.0f) {
        out = frames.front();
        return;
    }
    float f;
    std::size_t i0, i1;
    if (loop) {
        float u = t / length;
        u -= std::floor(u);
        // The last frame blends back into the first, so n frames make n intervals. With 16 frames
        // over 4 s, t = 3.9 gives f = 15.6: frame 15 blended 0.6 of the way to frame 0. Negative
        // times wrap as well.
        f = u * static_cast<float>(n);
        i0 = static_cast<std::size_t>(f) % n;
        i1 = (i0 + 1) % n;
    } else {
        const float u = std::clamp(t / length, 0.0f, 1.0f);
        f = u * static_cast<float>(n - 1);
        // The cap keeps i1 in range at the end: with 12 frames f reaches 11, i0 stays 10 and k
        // becomes 1, which is the last frame.
        i0 = std::min(static_cast<std::size_t>(f), n - 2);
        i1 = i0 + 1;
    }
    // A loop takes the fraction from f itself, since rounding can bring u to 1 and i0 then wraps
    // to 0 while f equals n.
    const float k = std::clamp(f - (loop ? std::floor(f) : static_cast<float>(i0)), 0.0f, 1.0f);
    const Pose& a = frames[i0];
    const Pose& b = frames[i1];
    for (std::size_t j = 0; j < out.size() && j < a.size() && j < b.size(); ++j)
        out[j] = mix(a[j], b[j], k);
}

// Weights need not sum to 1, because finish divides them out.
void PoseMixer::add(const Pose& p, float w, const std::vector<float>* mask) {
    if (w <= 0.0f) return;
    for (std::size_t i = 0; i < p.size() && i < w_.size(); ++i) {
        const float wi = mask ? w * (i < mask->size() ? (*mask)[i] : 0.0f) : w;
        if (wi <= 0.0f) continue;
        Vec4 q(p[i].rotation.x, p[i].rotation.y, p[i].rotation.z, p[i].rotation.w);
        // Keep every contribution in one hemisphere, so that opposite signs do not cancel.
        if (w_[i] > 0.0f && glm::dot(q, rot_[i]) < 0.0f) q = -q;
        rot_[i] += q * wi;
        tr_[i] += p[i].translation * wi;
        w_[i] += wi;
    }
}

void PoseMixer::finish(Pose& out) const {
    out.resize(w_.size());
    for (std::size_t i = 0; i < w_.size(); ++i) {
        // Bones with no weight, or whose rotations cancelled, have nothing to normalise.
        if (w_[i] <= 0.0f || glm::length(rot_[i]) < 1e-8f) {
            out[i] = BoneTransform{};
            continue;
        }
        const Vec4 q = glm::normalize(rot_[i]);
        // Vec4 holds w last, but the Quat constructor takes it first.
        out[i] = {Quat(q.w, q.x, q.y, q.z), tr_[i] / w_[i]};
    }
}

void overlay(Pose& base, const Pose& over, float w, const std::vector<float>* mask) {
    if (w <= 0.0f) return;
    for (std::size_t i = 0; i < base.size() && i < over.size(); ++i) {
        // A mask of 0.7 at weight 1 keeps 0.3 of the base; the cap prevents overshooting past the
        // overlaid pose.
        const float wi = std::min(1.0f, mask ? w * (i < mask->size() ? (*mask)[i] : 0.0f) : w);
        if (wi > 0.0f) base[i] = mix(base[i], over[i], wi);
    }
}

void add_on(Pose& base, const Pose& delta, float w) {
    if (w <= 0.0f) return;
    const Quat id(1.0f, 0.0f, 0.0f, 0.0f);
    for (std::size_t i = 0; i < base.size() && i < delta.size(); ++i) {
        Quat d = delta[i].rotation;
        if (glm::dot(d, id) < 0.0f) d = -d;
        const float k = std::min(w, 1.0f);
        // Blends from no turn towards the delta, with k as the share.
        const Quat part = glm::normalize(Quat(1.0f + (d.w - 1.0f) * k, d.x * k, d.y * k, d.z * k));
        // Multiplying on the right applies the extra turn in the bone's own, already posed axes.
        base[i].rotation = glm::normalize(base[i].rotation * part);
        base[i].translation += delta[i].translation * w;
    }
}

}  // namespace engine
