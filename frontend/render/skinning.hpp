#pragma once
// Private to the front-end's renderer: GPU skinning. A skinned mesh's corners carry up to four
// bone indices and weights (vertex attributes 2 and 3, beside position 0 and colour 1); the
// vertex stage blends the palette's matrices by them, so a posed model costs one palette
// upload and one draw. Needs a current GL context.
#include <epoxy/gl.h>

#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"

namespace frontend::skinning {

/// Bones a palette may hold (the largest skeleton has far fewer).
inline constexpr int kMaxBones = 32;

/// The vertex stage of a skinned model, without its #version line: attributes a_pos, a_col,
/// a_joints, a_weights; uniforms u_vp, u_model and u_bones[kMaxBones]; it hands v_world and
/// v_col on, as the plain model stage does.
extern const char* const kVertexStage;
/// The same for depth only (shadow maps): it hands nothing on.
extern const char* const kDepthVertexStage;

/// Adds the bone attributes of m to the vertex array bound now, from a buffer it makes and
/// returns (delete it with the vertex array). m must be skinned.
GLuint attach_bone_attributes(const engine::Mesh& m);

/// Sets u_bones of the program in use from a palette (at most kMaxBones are sent).
void set_palette(GLuint program, const std::vector<engine::Mat4>& palette);

}  // namespace frontend::skinning
