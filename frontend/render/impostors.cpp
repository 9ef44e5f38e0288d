/*
 * Bakes a model into a strip of pictures seen from around it, and supplies the shaders and
 * bindings that draw far instances of it as single quads. bake_impostor() renders the model once
 * per direction with the bake program, filling a colour and a normal picture together, then builds
 * their mip levels and the quad. use_impostor() hands the atlas to one of the draw programs: its
 * vertex stage picks the tile nearest the eye's direction, its fragment stage recovers colour and
 * normal and lights them. Baking and drawing must agree on the view angles, the tile order and
 * which way is right in a picture, so a change to one side needs the same change on the other.
 */
#include "frontend/render/impostors.hpp"

#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "frontend/render/gl_util.hpp"
#include "frontend/render/shaders.hpp"

namespace frontend {

namespace {

// The views lie 45 degrees apart, so the picture shown is at most 22.5 degrees off the eye's true
// direction round the vertical. The draw shader gets this count through u_box.w and does not
// repeat it.
constexpr int kViews = 8;   // directions round the model
// With 8 views each picture is a strip of 1024 by 128 texels. The tiles touch without a gap.
constexpr int kTile = 128;  // pixels along a side of each picture

// The model's colour and its faces' normals (turned to the camera), both in its own space.
constexpr const char* kBakeVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_col;
uniform mat4 u_vp;
out vec3 v_pos;
out vec3 v_col;
void main() {
    v_pos = a_pos;
    v_col = a_col.rgb;
    gl_Position = u_vp * vec4(a_pos, 1.0);
})";

// The position is left in model space, so the cross product of its derivatives is the flat normal
// of the face in that space, and kDrawFs can turn it by any instance's yaw. The sign of that
// product is not dependable, hence the flip against u_toward; one direction serves the whole tile
// because the projection is orthographic. Storing 0.5 n + 0.5 fits -1..1 into 0..1: straight up,
// (0, 1, 0), is kept as (0.5, 1, 0.5). Alpha 1 in both outputs marks the texel as covered.
constexpr const char* kBakeFs = R"(
in vec3 v_pos;
in vec3 v_col;
uniform vec3 u_toward;  // from the model toward the camera
layout(location = 0) out vec4 o_albedo;
layout(location = 1) out vec4 o_normal;
void main() {
    vec3 n = normalize(cross(dFdx(v_pos), dFdy(v_pos)));
    n = dot(n, u_toward) < 0.0 ? -n : n;
    o_albedo = vec4(v_col, 1.0);
    o_normal = vec4(n * 0.5 + 0.5, 1.0);
})";

// One quad an instance, standing on its trunk and turned to the eye round the vertical, with
// the picture taken from nearest the eye's side of the model (the instance's own turn counts).
constexpr const char* kDrawVs = R"(
layout(location = 0) in vec2 a_corner;  // x: -1..1 across, y: 0..1 up
layout(location = 2) in vec4 a_inst;    // position, yaw (radians)
layout(location = 3) in vec2 a_look;    // scale, tint
uniform mat4 u_vp;
uniform vec4 u_box;                     // half width, bottom, top, views
out vec2 v_uv;
out vec2 v_turn;    // cos, sin of the instance's yaw
out float v_tint;
out vec3 v_world;
out vec4 v_air;
#ifdef SHADOWS
out vec3 v_shadow[3];
#endif
void main() {
    vec2 d = u_eye.xz - a_inst.xz;
    d = dot(d, d) > 1e-6 ? normalize(d) : vec2(1.0, 0.0);
    float c = cos(a_inst.w), s = sin(a_inst.w);
    vec2 m = vec2(d.x * c + d.y * s, -d.x * s + d.y * c);  // toward the eye, in model space
    float k = mod(floor(atan(m.y, m.x) / (6.2831853 / u_box.w) + 0.5), u_box.w);
    float scale = a_look.x;
    vec3 right = vec3(-d.y, 0.0, d.x);
    vec3 world = a_inst.xyz + right * (a_corner.x * u_box.x * scale) +
                 vec3(0.0, mix(u_box.y, u_box.z, a_corner.y) * scale, 0.0);
    v_uv = vec2((k + a_corner.x * 0.5 + 0.5) / u_box.w, a_corner.y);
    v_turn = vec2(c, s);
    v_tint = 0.82 + 0.36 * a_look.y;
    v_world = world;
    v_air = air_at(world);
#ifdef SHADOWS
    // Read where the sunlight comes in past the crown, so the quad is not shaded by its own
    // model's shadow.
    shadow_coords(world - u_sun_dir * (u_box.x * scale), -u_sun_dir * 1.5, v_shadow);
#endif
    gl_Position = u_vp * vec4(world, 1.0);
})";

// The pictures hold colour times coverage after filtering (the clear is all zero), so a
// division by the coverage gives the colour of the covered texels alone.
constexpr const char* kDrawFs = R"(
in vec2 v_uv;
in vec2 v_turn;
in float v_tint;
in vec3 v_world;
in vec4 v_air;
#ifdef SHADOWS
in vec3 v_shadow[3];
#endif
uniform sampler2D u_albedo;
uniform sampler2D u_normals;
out vec4 o_color;
void main() {
    // Read a little finer than the pixel's footprint, so thin trunks and twigs are kept.
    vec4 a = texture(u_albedo, v_uv, -0.75);
    if (a.a < 0.45) discard;
    vec4 t = texture(u_normals, v_uv, -0.75);
    vec3 m = t.rgb / t.a * 2.0 - 1.0;
    vec3 n = normalize(vec3(m.x * v_turn.x - m.z * v_turn.y, m.y, m.x * v_turn.y + m.z * v_turn.x));
#ifdef SHADOWS
    float lit = shadow_from(v_shadow[0], v_shadow[1], v_shadow[2], length(v_world - u_eye));
#else
    float lit = 1.0;
#endif
    vec3 c = shade(to_linear(a.rgb / a.a * v_tint), n, v_world, lit);
    o_color = out_color(mix(c, v_air.rgb, v_air.a), 1.0);
})";

// The storage call works on the texture bound here, so the bind has to come first; the texture is
// still bound to the active unit on return.
GLuint make_picture(int w, int h) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    gl::colour_storage(w, h, GL_LINEAR_MIPMAP_NEAREST);
    return t;
}

/// Keeps the GL state a bake changes and puts it back.
class KeptState {
  public:
    // Reads the state at construction, so the object has to exist before the first change that is
    // to be undone.
    KeptState() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo_);
        glGetIntegerv(GL_VIEWPORT, viewport_.data());
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_.data());
        glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
        depth_test_ = glIsEnabled(GL_DEPTH_TEST);
        blend_ = glIsEnabled(GL_BLEND);
        offset_ = glIsEnabled(GL_POLYGON_OFFSET_FILL);
    }
    // Runs at the end of the enclosing block, which sets how long the bake's own state lasts.
    ~KeptState() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(fbo_));
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        glClearColor(clear_[0], clear_[1], clear_[2], clear_[3]);
        glUseProgram(static_cast<GLuint>(program_));
        auto put = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
        put(GL_DEPTH_TEST, depth_test_);
        put(GL_BLEND, blend_);
        put(GL_POLYGON_OFFSET_FILL, offset_);
    }
    // A copy would put the same state back a second time, at whatever later moment it was
    // destroyed.
    KeptState(const KeptState&) = delete;
    KeptState& operator=(const KeptState&) = delete;

  private:
    GLint fbo_ = 0, program_ = 0;
    std::array<GLint, 4> viewport_{};
    std::array<GLfloat, 4> clear_{};
    GLboolean depth_test_ = GL_FALSE, blend_ = GL_FALSE, offset_ = GL_FALSE;
};

}  // namespace

// Needs the GL context current. The names are not set to zero, and an atlas is a plain struct
// whose copies share them, so one copy releases them, once, and none is used afterwards. Names
// that are still zero are ignored by GL.
void ImpostorAtlas::release() {
    glDeleteTextures(1, &albedo);
    glDeleteTextures(1, &normal);
    glDeleteVertexArrays(1, &quad_vao);
    glDeleteBuffers(1, &quad_vbo);
}

// The model has to fit the given box, since whatever lies outside it is clipped from the pictures.
// The bake program must declare u_vp and u_toward and write colour to output 0 and normal to
// output 1. The returned atlas owns its two textures, the vertex array and the corner buffer,
// which live until release(); instance_vbo stays the caller's.
ImpostorAtlas bake_impostor(GLuint bake_program, GLuint model_vao, GLsizei index_count,
                            float bottom, float top, float half_width, GLuint instance_vbo) {
    ImpostorAtlas a;
    a.views = kViews;
    a.half_width = half_width;
    a.bottom = bottom;
    a.top = top;
    {
        // Must come before anything in this block touches the viewport, clear colour, program or
        // framebuffer. Its destructor runs at the closing brace, after the mip levels are made and
        // before the quad is set up.
        const KeptState kept;
        a.albedo = make_picture(kViews * kTile, kTile);
        a.normal = make_picture(kViews * kTile, kTile);
        GLuint fbo = 0, depth = 0;
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kViews * kTile, kTile);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, a.albedo, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, a.normal, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        // The order ties the attachments to kBakeFs's outputs: location 0 goes to the colour
        // picture, location 1 to the normals.
        const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glDrawBuffers(2, buffers);
        glViewport(0, 0, kViews * kTile, kTile);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        // One clear covers the whole strip, colour and depth alike. The views fill separate tiles,
        // so none needs a clear of its own.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glUseProgram(bake_program);
        // The model's vertex array reads its instances at 2 and 3: not while baking.
        glBindVertexArray(model_vao);
        glDisableVertexAttribArray(2);
        glDisableVertexAttribArray(3);
        // The camera stands farther from the axis than the model's half width, so all of the model
        // is in front of it. With half width 2, bottom 0 and top 6, reach is 9 and middle is 3:
        // the model lies at depths 7 to 11, inside the projection's 0 to 18.
        const float middle = 0.5f * (bottom + top), reach = half_width + top - bottom + 1.0f;
        for (int k = 0; k < kViews; ++k) {
            // View k looks from k * 45 degrees, measured from +x toward +z. kDrawVs inverts this
            // with atan(z, x), rounding to the nearest step and wrapping: an eye at -45 degrees
            // gives step -1, which becomes view 7.
            const float angle = 6.2831853f * static_cast<float>(k) / kViews;
            const engine::Vec3 toward(std::cos(angle), 0.0f, std::sin(angle));
            const engine::Vec3 centre(0.0f, middle, 0.0f);
            // The left-handed view puts (-sin, 0, cos) of the angle on the picture's right, the
            // same vector kDrawVs uses as the quad's right. With a right-handed view the pictures
            // would appear mirrored.
            const engine::Mat4 view =
                glm::lookAtLH(centre + toward * reach, centre, engine::Vec3(0, 1, 0));
            // The heights are taken relative to middle, because the camera looks at that height:
            // bottom 0 and top 6 become -3 and 3. The bottom of the tile is then exactly the
            // model's bottom, as u_box expects when the quad is stretched between the two.
            const engine::Mat4 proj = glm::orthoLH_NO(-half_width, half_width, bottom - middle,
                                                      top - middle, 0.0f, 2.0f * reach);
            gl::set(bake_program, "u_vp", proj * view);
            gl::set(bake_program, "u_toward", toward);
            // Confines the view to its own tile; view 3 fills columns 384 to 511. Triangles are
            // clipped to the projection's box, so none spills into the neighbouring picture.
            glViewport(k * kTile, 0, kTile, kTile);
            glDrawElements(GL_TRIANGLES, index_count, GL_UNSIGNED_INT, nullptr);
        }
        // Whether an attribute is enabled is kept in the vertex array itself, so this must happen
        // while the model's array is still bound. Left off, later instanced draws of the model
        // would read one constant placement for every instance.
        glEnableVertexAttribArray(2);
        glEnableVertexAttribArray(3);
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &depth);
        // Mip levels are built from the finished strip, so this has to follow the last view.
        // Colour and coverage are averaged alike, which is what lets the draw shader divide one by
        // the other.
        for (GLuint t : {a.albedo, a.normal}) {
            glBindTexture(GL_TEXTURE_2D, t);
            glGenerateMipmap(GL_TEXTURE_2D);
        }
    }
    // The corners are in triangle strip order: the first three make one half of the quad and the
    // last three the other. Height runs from 0 to 1, not -1 to 1, so that it serves directly as
    // the texture's v.
    const float corners[8] = {-1, 0, 1, 0, -1, 1, 1, 1};
    glGenVertexArrays(1, &a.quad_vao);
    glGenBuffers(1, &a.quad_vbo);
    glBindVertexArray(a.quad_vao);
    glBindBuffer(GL_ARRAY_BUFFER, a.quad_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
    glEnableVertexAttribArray(2);
    // A divisor of 1 moves on once per instance, so the four corners share one position, yaw,
    // scale and tint. The pointers for locations 2 and 3 are not set in this function; they have
    // to be given to this vertex array before it is drawn.
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribDivisor(3, 1);
    glBindVertexArray(0);
    return a;
}

// The draw shaders call air_at(), shade() and out_color() without defining them, so the shared
// text goes in front, with the lighting in the fragment stage only. The SHADOWS variant must be
// defined for both stages, since each declares v_shadow only under it. The bake shaders are
// self-contained and need neither.
ImpostorPrograms::ImpostorPrograms() {
    namespace s = shaders;
    const std::string common = s::kCommon, lit = common + s::kLighting;
    draw[0] = gl::program(common + kDrawVs, lit + kDrawFs);
    draw[1] = gl::program(common + kDrawVs, lit + kDrawFs, "#define SHADOWS 1\n");
    bake = gl::program(kBakeVs, kBakeFs);
}

// Needs the GL context current, as the programs are deleted through it.
ImpostorPrograms::~ImpostorPrograms() {
    for (GLuint p : {draw[0], draw[1], bake}) glDeleteProgram(p);
}

// Leaves the quad's vertex array bound and texture unit 0 active, so that a later bind meant for
// unit 0 does not replace the normals on unit 5. It has to be called again when the next draw uses
// another atlas or another program, as the uniforms belong to p.
void use_impostor(GLuint p, const ImpostorAtlas& a) {
    gl::set(p, "u_box", engine::Vec4(a.half_width, a.bottom, a.top, static_cast<float>(a.views)));
    gl::set(p, "u_albedo", 4);
    gl::set(p, "u_normals", 5);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, a.albedo);
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, a.normal);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(a.quad_vao);
}

}  // namespace frontend
