/*
 * Holds the shader stages as source strings that are joined before compiling, so the order of the
 * pieces matters: kCommon goes before the stages that use the eye, sun or haze, and kLighting goes
 * after kCommon because it calls air_at() and reads its uniforms. In the scenery and terrain
 * shaders the vertex stage works out haze and shadow coordinates, and the fragment stage finds the
 * shadow, lights the surface, mixes in the haze and encodes the colour. Meshes and water do the
 * shadow and haze work per pixel instead. The depth shaders write no colour, and kPostFs works on
 * an already drawn scene texture.
 */
#pragma once
// The renderer's GLSL (private to frontend/render). Lighting is done in linear colour: the
// content's colours are sRGB and are turned linear on the way in; every pass that writes the
// picture ends in the same exposure, tone curve and sRGB encoding (out_color()).
namespace frontend::shaders {

// --- shared lighting, shadows and haze ----------------------------------------------------------
//
// A software rasteriser (Mesa's llvmpipe, which CI and many players without a GPU use) pays
// for every instruction of every pixel, and runs both sides of every branch. So what varies
// slowly across a surface is computed per vertex (the haze, where a point falls in the shadow
// maps), texture reads are few and filtered bilinearly between mip levels, the powers of the
// colour curves are cheap polynomials, and the optional parts of a shader are compiled in or
// out (SHADOWS, FINE) instead of skipped by a branch.

// Both stages: the sun, the sky's colours, the haze and the colour curve into linear.
inline constexpr const char* kCommon = R"(
uniform vec3 u_eye;
uniform vec3 u_sun_dir;
uniform vec3 u_sun;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform float u_fog_density;
uniform float u_fog_height;
uniform float u_fog_base;
uniform mat4 u_shadow_vp[3];
uniform vec4 u_cascade_end;   // distances where cascades 0, 1, 2 end; w: 1 when shadows are on
uniform vec3 u_cascade_texel; // world size of a shadow texel in each cascade

// The content's sRGB colours into linear: c^2.2 as c^2 (0.703 + 0.297 c), within 2/255 of it
// once encoded again.
vec3 to_linear(vec3 c) {
    c = max(c, vec3(0.0));
    return c * c * (0.703 + 0.297 * c);
}

vec3 sky_color(vec3 dir) {
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 c = mix(u_horizon, u_zenith, pow(up, 0.55));
    float s = max(dot(dir, -u_sun_dir), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    return c + u_sun * (s4 * s2 * 0.18 + s16 * s16 * s16 * s8 * s4 * 0.35);  // s^6, s^60
}

// The haze between the eye and p: the air's colour (rgb) and how much of it is seen (a).
vec4 air_at(vec3 p) {
    vec3 v = p - u_eye;
    float dist = length(v);
    float h = max((u_eye.y + p.y) * 0.5 - u_fog_base, 0.0);
    float amount = 1.0 - exp(-dist * u_fog_density * exp(-h / u_fog_height));
    vec3 dir = v / max(dist, 1e-4);
    return vec4(sky_color(vec3(dir.x, max(dir.y, 0.0) * 0.3, dir.z)), clamp(amount, 0.0, 1.0));
}

// Where p, moved by offset (metres of world space per texel of each cascade), falls in each
// shadow map. The sun's projection is orthographic, so these interpolate exactly between
// vertices.
void shadow_coords(vec3 p, vec3 offset, out vec3 s[3]) {
    for (int c = 0; c < 3; ++c) {
        vec4 q = u_shadow_vp[c] * vec4(p + offset * u_cascade_texel[c], 1.0);
        s[c] = q.xyz * 0.5 + 0.5;
    }
}
)";

// The fragment stage: light, shadows, haze and the picture's colour curve.
inline constexpr const char* kLighting = R"(
uniform vec3 u_bounce;
uniform float u_ambient;
uniform float u_exposure;
uniform sampler2DArrayShadow u_shadow;

// How lit p is, from the shadow map of the cascade its distance d falls in (coordinates from
// shadow_coords); 1 outside the maps, fading out toward the last cascade's end.
float shadow_from(vec3 s0, vec3 s1, vec3 s2, float d) {
    bool first = d < u_cascade_end.x, second = d < u_cascade_end.y;
    vec3 s = first ? s0 : (second ? s1 : s2);
    float lit = texture(u_shadow, vec4(s.xy, first ? 0.0 : (second ? 1.0 : 2.0), s.z - 0.0015));
    bool outside = any(lessThan(s.xy, vec2(0.0))) || any(greaterThan(s, vec3(1.0)));
    return mix(outside ? 1.0 : lit, 1.0, smoothstep(u_cascade_end.z * 0.85, u_cascade_end.z, d));
}

// The same for a point and a normal known only here (models: their faces' normals come from
// the pixels' derivatives); one cascade's matrix, picked by distance.
float shadow_at(vec3 p, vec3 n) {
    if (u_cascade_end.w < 0.5) return 1.0;
    float d = length(p - u_eye);
    int c = d < u_cascade_end.x ? 0 : (d < u_cascade_end.y ? 1 : 2);
    float texel = c == 0 ? u_cascade_texel.x : (c == 1 ? u_cascade_texel.y : u_cascade_texel.z);
    vec4 q = u_shadow_vp[c] * vec4(p + n * texel * 1.5, 1.0);
    vec3 s = q.xyz * 0.5 + 0.5;
    float lit = texture(u_shadow, vec4(s.xy, float(c), s.z - 0.0015));
    bool outside = any(lessThan(s.xy, vec2(0.0))) || any(greaterThan(s, vec3(1.0)));
    return mix(outside ? 1.0 : lit, 1.0, smoothstep(u_cascade_end.z * 0.85, u_cascade_end.z, d));
}

vec3 shade(vec3 albedo, vec3 n, vec3 p, float shadow) {
    float ndl = max(dot(n, -u_sun_dir), 0.0);
    // Hemisphere light: the sky above, the ground's bounce below.
    vec3 hemi = mix(u_bounce, mix(u_horizon, u_zenith, 0.4), n.y * 0.5 + 0.5) * u_ambient;
    return albedo * (u_sun * ndl * shadow + hemi);
}

vec3 haze(vec3 c, vec3 p) {
    vec4 a = air_at(p);
    return mix(c, a.rgb, a.a);
}

// Exposure, the tone curve, and linear into sRGB: x^(1/2.2) from three square roots, within
// 0.2/255 of the power.
vec4 out_color(vec3 linear, float alpha) {
    vec3 x = linear * u_exposure;
    x = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
    vec3 s1 = sqrt(x), s2 = sqrt(s1), s3 = sqrt(s2);
    return vec4(0.89164 * s1 + 0.18645 * s2 - 0.04314 * s3 - 0.03548 * x, alpha);
}
)";

// --- models (props, buildings, characters): faceted low-poly look --------------------------

inline constexpr const char* kMeshVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_col;
uniform mat4 u_vp;
uniform mat4 u_model;
out vec3 v_world;
out vec4 v_col;
void main() {
    v_world = (u_model * vec4(a_pos, 1.0)).xyz;
    v_col = a_col;
    gl_Position = u_vp * vec4(v_world, 1.0);
})";

// The face normal from screen-space derivatives gives the faceted look whatever the mesh's own
// normals say; it is turned toward the eye so that both sides of a face are lit.
inline constexpr const char* kMeshFs = R"(
in vec3 v_world;
in vec4 v_col;
uniform vec4 u_color;
out vec4 o_color;
void main() {
    vec3 n = normalize(cross(dFdx(v_world), dFdy(v_world)));
    if (dot(n, u_eye - v_world) < 0.0) n = -n;
    vec4 base = v_col * u_color;
    vec3 c = shade(to_linear(base.rgb), n, v_world, shadow_at(v_world, n));
    o_color = out_color(haze(c, v_world), base.a);
})";

// --- scenery, instanced: one draw per kind, level of detail and shadowing ---------------------

inline constexpr const char* kVegetationVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_col;
layout(location = 2) in vec4 a_inst;   // position, yaw (radians)
layout(location = 3) in vec2 a_look;   // scale, tint
uniform mat4 u_vp;
uniform float u_time;
out vec3 v_world;
out vec3 v_col;     // linear
out vec4 v_air;
#ifdef SHADOWS
out vec3 v_shadow[3];
#endif
void main() {
    float c = cos(a_inst.w), s = sin(a_inst.w);
    vec3 p = a_pos * a_look.x;
    vec3 world = a_inst.xyz + vec3(p.x * c - p.z * s, p.y, p.x * s + p.z * c);
    // A little sway in the wind, more toward the top.
    float sway = max(a_pos.y - 1.5, 0.0) * 0.012 * sin(u_time * 1.3 + a_inst.x * 0.37 + a_inst.z * 0.21);
    world.xz += vec2(sway, sway * 0.6);
    v_world = world;
    v_col = to_linear(a_col.rgb * (0.82 + 0.36 * a_look.y));
    v_air = air_at(world);
#ifdef SHADOWS
    // Toward the sun, off the lit faces (the faces away from it are unlit anyway).
    shadow_coords(world, -u_sun_dir * 1.5, v_shadow);
#endif
    gl_Position = u_vp * vec4(world, 1.0);
})";

// Must be joined after kCommon and kLighting and compiled with the same SHADOWS setting as
// kVegetationVs, or the v_shadow inputs and outputs do not match. v_col arrives linear, so it goes
// straight into shade(); a second to_linear() would darken it. The normal is flat across each face
// and turned to the eye, so a single sheet of leaves is lit from both sides. Shadow removes only
// the sun's part of the light: at lit 0 the hemisphere light remains. Haze comes last before
// encoding: v_air.a of 0.25 keeps three quarters of the surface's colour.
inline constexpr const char* kVegetationFs = R"(
in vec3 v_world;
in vec3 v_col;
in vec4 v_air;
#ifdef SHADOWS
in vec3 v_shadow[3];
#endif
out vec4 o_color;
void main() {
    vec3 n = normalize(cross(dFdx(v_world), dFdy(v_world)));
    n = dot(n, u_eye - v_world) < 0.0 ? -n : n;
#ifdef SHADOWS
    float lit = shadow_from(v_shadow[0], v_shadow[1], v_shadow[2], length(v_world - u_eye));
#else
    float lit = 1.0;
#endif
    vec3 c = shade(v_col, n, v_world, lit);
    o_color = out_color(mix(c, v_air.rgb, v_air.a), 1.0);
})";

// Places each instance as kVegetationVs does: scale, then turn by the yaw, then move to its
// position. At scale 2 and a yaw of 90 degrees the model's point (1, 0, 0) lands 2 metres along +z
// from the root. A change to that placement has to be made in both shaders, or shadows part from
// their models. The wind's sway is left out, so shadows stand still; at 11.5 metres up the model
// the sway is at most 0.12 metres in x. It uses nothing from kCommon and does not read the colours
// at location 1.
inline constexpr const char* kVegetationDepthVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec4 a_inst;
layout(location = 3) in vec2 a_look;
uniform mat4 u_vp;
void main() {
    float c = cos(a_inst.w), s = sin(a_inst.w);
    vec3 p = a_pos * a_look.x;
    gl_Position = u_vp * vec4(a_inst.xyz + vec3(p.x * c - p.z * s, p.y, p.x * s + p.z * c), 1.0);
})";

// --- the terrain --------------------------------------------------------------------------------

inline constexpr const char* kTerrainVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_vp;
uniform vec3 u_offset;
uniform vec4 u_rules;       // meadow slope, dirt slope, rock slope, snow slope
uniform vec2 u_lines;       // meadow line, snow line (metres above the terrain's origin)
out vec3 v_world;
out vec3 v_normal;
out vec4 v_weights;         // meadow, dirt, rock, snow: from slope and height, per vertex
out vec4 v_air;
#ifdef SHADOWS
out vec3 v_shadow[3];
#endif
void main() {
    v_world = a_pos + u_offset;
    v_normal = a_normal;
    float slope = 1.0 - a_normal.y;
    float h = a_pos.y;
    v_weights = vec4(
        (1.0 - smoothstep(u_rules.x - 0.03, u_rules.x + 0.03, slope)) *
            (1.0 - smoothstep(u_lines.x - 6.0, u_lines.x + 6.0, h)),
        smoothstep(u_rules.y - 0.06, u_rules.y + 0.04, slope),
        smoothstep(u_rules.z - 0.08, u_rules.z + 0.03, slope),
        smoothstep(u_lines.y - 12.0, u_lines.y + 12.0, h) *
            (1.0 - smoothstep(u_rules.w - 0.06, u_rules.w + 0.04, slope)));
    v_air = air_at(v_world);
#ifdef SHADOWS
    shadow_coords(v_world, a_normal * 1.5, v_shadow);
#endif
    gl_Position = u_vp * vec4(v_world, 1.0);
})";

// The material weights come from the vertices; the fragments add the detail noise, the roads
// and river beds. FINE adds a finer layer of detail (the ground near the eye, where the scope
// sees it); SHADOWS reads the sun's shadow maps (the ground within their reach).
inline constexpr const char* kTerrainFs = R"(
in vec3 v_world;
in vec3 v_normal;
in vec4 v_weights;
in vec4 v_air;
#ifdef SHADOWS
in vec3 v_shadow[3];
#endif
uniform vec3 u_offset;
uniform sampler2D u_noise;
uniform sampler2D u_mask;
uniform vec4 u_mask_rect;   // x, z of the mask's first texel centre; 1 / size in metres
uniform float u_fine_reach; // metres within which the finest detail is drawn
out vec4 o_color;
// A random number in 0..1 for the unit cell of the plane that p lies in.
float cell_random(vec2 p) {
    vec3 q = fract(vec3(floor(p).xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
void main() {
    vec3 n = normalize(v_normal);
    vec4 mid = texture(u_noise, v_world.xz / 7.0);
    vec4 wide = texture(u_noise, v_world.xz / 73.0);
    vec2 muv = (v_world.xz - u_offset.xz - u_mask_rect.xy) * u_mask_rect.zw;
    vec4 mask = texture(u_mask, muv);
    vec4 w = clamp(v_weights + vec4(wide.a - 0.5, mid.r - 0.5, mid.r - 0.5, wide.r - 0.5) *
                                  vec4(0.8, 0.5, 0.5, 0.6), 0.0, 1.0);

    vec3 grass = mix(vec3(0.14, 0.3, 0.08), vec3(0.21, 0.36, 0.1), wide.g);
    vec3 meadow = mix(vec3(0.25, 0.38, 0.11), vec3(0.36, 0.42, 0.15), wide.b);
    vec3 dirt = mix(vec3(0.36, 0.29, 0.2), vec3(0.44, 0.36, 0.25), mid.g);
    vec3 rock = mix(vec3(0.38, 0.37, 0.35), vec3(0.5, 0.48, 0.45), mid.b);
    vec3 base = mix(grass, meadow, w.x);
    base = mix(base, dirt, w.y);
    base = mix(base, rock, w.z);
    float dist = length(v_world - u_eye);
    vec3 road = mix(vec3(0.42, 0.36, 0.27), vec3(0.5, 0.44, 0.34), mid.a);
#ifdef FINE
    // Small-scale detail so that the ground holds up through the scope; on roads, gravel: two
    // grids of 7 and 5 cm cells turned against each other, each cell a pebble of its own shade
    // (worked out here, unfiltered, so that a grazing view keeps it where a texture blurs).
    float fine = texture(u_noise, v_world.xz * 0.55).a;
    float near = max(1.0 - dist / u_fine_reach, 0.0);
    vec2 g = v_world.xz * 14.0;
    float stone = max(cell_random(g), cell_random(mat2(0.8, -0.6, 0.6, 0.8) * g * 1.4 + 17.0));
    road *= 1.0 + (0.32 * smoothstep(0.6, 0.98, stone) - 0.1) * near;
#endif
    // Two wheel tracks 1.6 m apart, packed dark and bare, with grass in patches between them
    // where the road is narrow enough to be a track; the mask gives the offset across the road.
    float across = abs(mask.b - 0.5) * 16.0;
    float rut = (1.0 - smoothstep(0.12, 0.3, abs(across - 0.8))) * smoothstep(0.2, 0.4, mask.a);
    float crown = (1.0 - smoothstep(0.25, 0.45, across)) * smoothstep(0.7, 0.9, mask.a) *
                  (0.45 + 0.55 * smoothstep(0.3, 0.7, mid.g));
    road = mix(road, vec3(0.26, 0.21, 0.16), 0.85 * rut);
    road = mix(road, mix(grass, dirt, 0.3), crown);
    base = mix(base, road, mask.r);
    base = mix(base, vec3(0.2, 0.19, 0.15), mask.g);
    base = mix(base, vec3(0.9, 0.92, 0.95), w.w);
    float detail = 0.78 + 0.3 * mid.a;
#ifdef FINE
    detail += 0.16 * (fine - 0.5) * near;
#endif
#ifdef SHADOWS
    float lit = shadow_from(v_shadow[0], v_shadow[1], v_shadow[2], dist);
#else
    float lit = 1.0;
#endif
    vec3 c = shade(to_linear(base * detail), n, v_world, lit);
    o_color = out_color(mix(c, v_air.rgb, v_air.a), 1.0);
})";

// --- water ------------------------------------------------------------------------------------

inline constexpr const char* kWaterVs = R"(
layout(location = 0) in vec3 a_pos;
uniform mat4 u_vp;
out vec3 v_world;
void main() {
    v_world = a_pos;
    gl_Position = u_vp * vec4(a_pos, 1.0);
})";

// Two reads of the noise drift in opposite directions at different scales, so the ripples do not
// slide along as one pattern. Each channel centres on 0.5, hence the minus 1: the slopes stay
// within 0.18 either way and the normal points up. Fresnel runs from 0.04 looking straight down to
// 1 at a grazing view; rim 0.5 gives 0.04 + 0.96 * 0.03125 = 0.07. It also drives alpha, from
// about 0.73 to 0.95, which shows the bed only with blending on. kWaterVs passes no shadow
// coordinates, so the glint uses shadow_at(), with straight up as its normal.
inline constexpr const char* kWaterFs = R"(
in vec3 v_world;
uniform sampler2D u_noise;
uniform float u_time;
out vec4 o_color;
void main() {
    vec2 a = texture(u_noise, v_world.xz / 9.0 + vec2(u_time * 0.013, u_time * 0.021)).rg;
    vec2 b = texture(u_noise, v_world.xz / 3.1 - vec2(u_time * 0.031, u_time * 0.017)).ba;
    vec3 n = normalize(vec3((a.x + b.x - 1.0) * 0.18, 1.0, (a.y + b.y - 1.0) * 0.18));
    vec3 v = normalize(u_eye - v_world);
    float rim = 1.0 - max(dot(n, v), 0.0), rim2 = rim * rim;
    float fresnel = 0.04 + 0.96 * rim2 * rim2 * rim;
    vec3 deep = vec3(0.015, 0.045, 0.05);
    vec3 refl = sky_color(reflect(-v, n));
    vec3 h = normalize(v - u_sun_dir);
    float glint = pow(max(dot(n, h), 0.0), 180.0) * 3.0 * shadow_at(v_world, vec3(0, 1, 0));
    vec3 c = mix(deep, refl, fresnel) + u_sun * glint;
    o_color = out_color(haze(c, v_world), mix(0.72, 0.95, fresnel));
})";

// --- the sky, drawn last at the far plane ----------------------------------------------------

inline constexpr const char* kFullScreenVs = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
})";

// The sky's triangle carries the far plane's points (homogeneous, so they interpolate
// exactly), each pixel's view direction is one division and a normalize away.
inline constexpr const char* kSkyVs = R"(
uniform mat4 u_inv_vp;
out vec4 v_far;
void main() {
    vec2 ndc = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    v_far = u_inv_vp * vec4(ndc, 1.0, 1.0);
    gl_Position = vec4(ndc, 1.0, 1.0);
})";

// The clouds' three octaves come summed in one texture (u_clouds).
inline constexpr const char* kSkyFs = R"(
in vec4 v_far;
uniform sampler2D u_clouds;
uniform float u_cloud_cover;
uniform float u_sun_disc;
uniform float u_time;
out vec4 o_color;
void main() {
    vec3 dir = normalize(v_far.xyz / v_far.w - u_eye);
    vec3 c = sky_color(dir);
    float sun = max(dot(dir, -u_sun_dir), 0.0);
    c += u_sun * smoothstep(0.99965, 0.99985, sun) * 18.0 * u_sun_disc;
    // Clouds on a plane high above, thinning toward the horizon.
    vec2 uv = dir.xz / (max(dir.y, 0.0) + 0.08) * 0.09 + vec2(u_time * 0.0015, u_time * 0.0007);
    float f = texture(u_clouds, uv).r;
    float cover = smoothstep(1.0 - u_cloud_cover - 0.1, 1.0 - u_cloud_cover + 0.35, f);
    cover *= smoothstep(0.0, 0.12, dir.y);
    vec3 lit = mix(u_horizon * 0.8, vec3(1.0), 0.55) * (u_sun * 0.55 + u_zenith * 0.6 + 0.25);
    vec3 shade_side = mix(u_horizon, u_zenith, 0.5) * 0.75;
    vec3 cloud = mix(lit, shade_side, smoothstep(0.4, 1.0, f) * 0.6);
    vec3 above = mix(c, cloud, cover * 0.92);
    vec3 below = mix(u_horizon, u_bounce * 0.8, smoothstep(0.0, -0.25, dir.y));
    o_color = out_color(dir.y > 0.0 ? above : below, 1.0);
})";

// --- shadow casters -----------------------------------------------------------------------------

inline constexpr const char* kDepthVs = R"(
layout(location = 0) in vec3 a_pos;
uniform mat4 u_vp;
uniform mat4 u_model;
void main() { gl_Position = u_vp * u_model * vec4(a_pos, 1.0); })";

// The body is empty because the rasteriser writes depth by itself and there is no colour to
// output. It takes no inputs, so it links with kDepthVs and kVegetationDepthVs alike. Nothing is
// discarded, so a caster's shadow has the full outline of its triangles.
inline constexpr const char* kDepthFs = R"(
void main() {})";

// --- post effects: anti-aliasing, vignette, grayscale, blur -----------------------------------

// The blur's 25 taps cost a software renderer dearly even when skipped by a branch, so the
// blurring variant is a program of its own (BLUR defined); so are the anti-aliased one (FXAA)
// and those with colour fringes (FRINGES).
inline constexpr const char* kPostFs = R"(
in vec2 v_uv;
uniform sampler2D u_scene;
uniform vec2 u_texel;
uniform float u_blur;
uniform float u_vignette;
uniform float u_smoothness;
uniform float u_aberration;
uniform float u_gray;
out vec4 o_color;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
#ifdef FXAA
// Edges found from the luma of the neighbours, blended along the edge (the fast variant). The
// neighbours are whole texels of the scene, read without filtering; the pixel's own colour is
// read filtered, which is its texel where the scene has the window's size and a smooth
// scaling up where it has less.
vec3 texel_at(ivec2 p) {
    return texelFetch(u_scene, clamp(p, ivec2(0), textureSize(u_scene, 0) - 1), 0).rgb;
}
vec3 fxaa(vec2 uv) {
    ivec2 p = ivec2(uv * vec2(textureSize(u_scene, 0)));
    vec3 m = texture(u_scene, uv).rgb;
    float lm = luma(m);
    float nw = luma(texel_at(p + ivec2(-1, 1)));
    float ne = luma(texel_at(p + ivec2(1, 1)));
    float sw = luma(texel_at(p + ivec2(-1, -1)));
    float se = luma(texel_at(p + ivec2(1, -1)));
    float lo = min(lm, min(min(nw, ne), min(sw, se)));
    float hi = max(lm, max(max(nw, ne), max(sw, se)));
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * u_texel;
    // The two reads nearest the pixel along the edge: the wider pair that would follow costs a
    // software renderer a tenth of its frame for a little more smoothing of long, shallow edges.
    vec3 edge = 0.5 * (texture(u_scene, uv + dir * (1.0 / 3.0 - 0.5)).rgb +
                       texture(u_scene, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
    return hi - lo < max(0.0312, hi * 0.125) ? m : edge;
}
#endif
vec3 sample_at(vec2 uv) {
#ifdef BLUR
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x) {
            float w = exp(-float(x * x + y * y) / 4.0);
            sum += texture(u_scene, uv + vec2(x, y) * u_texel * u_blur * 0.5).rgb * w;
            weight += w;
        }
    return sum / weight;
#elif defined(FXAA)
    return fxaa(uv);
#else
    return texture(u_scene, uv).rgb;
#endif
}
void main() {
    vec2 from_centre = v_uv - 0.5;
    vec3 c = sample_at(v_uv);
#ifdef FRINGES
    // Colour fringes: red and blue from either side (plain reads: the fringe blurs them
    // anyway), so the expensive sample runs once.
    vec2 shift = from_centre * u_aberration * 0.02;
    c.r = texture(u_scene, v_uv + shift).r;
    c.b = texture(u_scene, v_uv - shift).b;
#endif
    c = mix(c, vec3(luma(c)), u_gray);
    float d = length(from_centre) * 1.414;
    float edge = smoothstep(1.0 - max(u_smoothness, 0.01), 1.0, d + u_vignette * 0.5);
    c *= 1.0 - edge * clamp(u_vignette, 0.0, 1.0);
    o_color = vec4(c, 1.0);
})";

}  // namespace frontend::shaders
