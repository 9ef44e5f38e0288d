#pragma once
// Private to frontend/meshes: the builder the model generators share. It lays down flat-shaded
// triangles (each with its own corners, so that faces stay faceted), coloured and transformed,
// and for skinned models binds every corner to the bones the builder is set to.
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"

namespace frontend::meshes {

using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

inline Mat4 translate(Vec3 t) {
    return glm::translate(Mat4(1.0f), t);
}
inline Mat4 rotate_x(float degrees) {
    return glm::rotate(Mat4(1.0f), glm::radians(degrees), Vec3(1, 0, 0));
}
inline Mat4 rotate_y(float degrees) {
    return glm::rotate(Mat4(1.0f), glm::radians(degrees), Vec3(0, 1, 0));
}
inline Mat4 rotate_z(float degrees) {
    return glm::rotate(Mat4(1.0f), glm::radians(degrees), Vec3(0, 0, 1));
}
inline Mat4 scale(Vec3 s) {
    return glm::scale(Mat4(1.0f), s);
}

class Builder {
  public:
    /// Which bones a corner follows: indices and weights (weights summing to 1).
    struct Binding {
        glm::u8vec4 joints{0};
        Vec4 weights{1.0f, 0.0f, 0.0f, 0.0f};
    };
    using BindFn = std::function<Binding(Vec3)>;

    explicit Builder(Vec4 tint) : tint_(tint) {}

    /// Binds what follows to one bone.
    void bone(int i) {
        skinned_ = true;
        bind_ = nullptr;
        rigid_ = Binding{glm::u8vec4(static_cast<unsigned char>(i), 0, 0, 0), Vec4(1, 0, 0, 0)};
    }
    /// Binds what follows by corner position (a blend between bones across a joint).
    void bind(BindFn fn) {
        skinned_ = true;
        bind_ = std::move(fn);
    }
    /// A blend from bone a to bone b along the segment from p0 to p1 (model space): all a
    /// before p0, all b past p1.
    static BindFn blend(int a, int b, Vec3 p0, Vec3 p1) {
        return [a, b, p0, p1](Vec3 p) {
            const Vec3 d = p1 - p0;
            const float t =
                std::clamp(glm::dot(p - p0, d) / std::max(glm::dot(d, d), 1e-8f), 0.0f, 1.0f);
            return Binding{
                glm::u8vec4(static_cast<unsigned char>(a), static_cast<unsigned char>(b), 0, 0),
                Vec4(1.0f - t, t, 0.0f, 0.0f)};
        };
    }

    void triangle(const Mat4& m, Vec3 a, Vec3 b, Vec3 c, Vec4 color) {
        const Vec3 pa = Vec3(m * Vec4(a, 1.0f)), pb = Vec3(m * Vec4(b, 1.0f)),
                   pc = Vec3(m * Vec4(c, 1.0f));
        Vec3 n = glm::cross(pb - pa, pc - pa);
        const float len = glm::length(n);
        n = len > 0.0f ? n / len : Vec3(0, 1, 0);
        for (Vec3 p : {pa, pb, pc}) {
            mesh_->indices.push_back(static_cast<std::uint32_t>(mesh_->positions.size()));
            mesh_->positions.push_back(p);
            mesh_->normals.push_back(n);
            mesh_->colors.push_back(color * tint_);
            if (skinned_) {
                const Binding w = bind_ ? bind_(p) : rigid_;
                mesh_->joints.push_back(w.joints);
                mesh_->weights.push_back(w.weights);
            }
        }
    }
    void quad(const Mat4& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 color) {
        triangle(m, a, b, c, color);
        triangle(m, a, c, d, color);
    }
    /// A box spanning lo..hi.
    void box(const Mat4& m, Vec3 lo, Vec3 hi, Vec4 color) {
        const Vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                           {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                           {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        const int f[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                             {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
        for (const auto& q : f) quad(m, p[q[0]], p[q[1]], p[q[2]], p[q[3]], color);
    }
    /// A cylinder (or cone) along +y from y0 to y1.
    void cylinder(const Mat4& m, float y0, float y1, float r0, float r1, int segments, Vec4 color,
                  bool caps = true) {
        const float step = 6.2831853f / static_cast<float>(segments);
        for (int i = 0; i < segments; ++i) {
            const float a = step * static_cast<float>(i), b = a + step;
            const Vec3 d0(std::cos(a), 0, std::sin(a)), d1(std::cos(b), 0, std::sin(b));
            const Vec3 b0 = d0 * r0 + Vec3(0, y0, 0), b1 = d1 * r0 + Vec3(0, y0, 0);
            const Vec3 t0 = d0 * r1 + Vec3(0, y1, 0), t1 = d1 * r1 + Vec3(0, y1, 0);
            if (r1 > 0.0f) {
                quad(m, b0, t0, t1, b1, color);
            } else {
                triangle(m, b0, t0, b1, color);
            }
            if (caps) {
                triangle(m, Vec3(0, y0, 0), b0, b1, color);
                if (r1 > 0.0f) triangle(m, Vec3(0, y1, 0), t1, t0, color);
            }
        }
    }
    /// A tapered tube from a to b (model space) whose cross-section is an ellipse of radii ra
    /// (x: sideways, y: the other way) at a and rb at b, with sides corners; closed at both ends.
    /// side is the direction the first radius lies along (projected off the tube's axis).
    void tube(const Mat4& m, Vec3 a, Vec3 b, Vec2 ra, Vec2 rb, int sides, Vec4 color,
              Vec3 side = Vec3(1, 0, 0)) {
        const Vec3 axis = b - a;
        const float len = glm::length(axis);
        if (len <= 1e-6f) return;
        const Vec3 y = axis / len;
        Vec3 x = side - y * glm::dot(side, y);
        if (glm::length(x) < 1e-4f) x = glm::cross(y, Vec3(0, 0, 1));
        if (glm::length(x) < 1e-4f) x = glm::cross(y, Vec3(1, 0, 0));
        x = glm::normalize(x);
        const Vec3 z = glm::cross(x, y);
        const float step = 6.2831853f / static_cast<float>(sides);
        // Square tubes sit flat (their corners off the axes), round ones start on the axis.
        const float start = sides == 4 ? step * 0.5f : 0.0f;
        auto ring = [&](Vec3 c, Vec2 r, int i) {
            const float t = start + step * static_cast<float>(i);
            return c + x * (std::cos(t) * r.x) + z * (std::sin(t) * r.y);
        };
        for (int i = 0; i < sides; ++i) {
            const Vec3 a0 = ring(a, ra, i), a1 = ring(a, ra, i + 1);
            const Vec3 b0 = ring(b, rb, i), b1 = ring(b, rb, i + 1);
            quad(m, a0, a1, b1, b0, color);
            triangle(m, a, a1, a0, color);
            triangle(m, b, b0, b1, color);
        }
    }
    /// An ellipsoid of radii r round c, rings by segments.
    void ellipsoid(const Mat4& m, Vec3 c, Vec3 r, int rings, int segments, Vec4 color) {
        auto at = [&](int i, int j) {
            const float phi = 3.14159265f * static_cast<float>(i) / static_cast<float>(rings);
            const float th = 6.2831853f * static_cast<float>(j) / static_cast<float>(segments);
            return c + Vec3(std::sin(phi) * std::cos(th) * r.x, std::cos(phi) * r.y,
                            std::sin(phi) * std::sin(th) * r.z);
        };
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < segments; ++j) {
                if (i == 0)
                    triangle(m, at(0, 0), at(1, j + 1), at(1, j), color);
                else if (i == rings - 1)
                    triangle(m, at(i, j), at(i, j + 1), at(rings, 0), color);
                else
                    quad(m, at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j), color);
            }
    }
    /// A rough ball of radius 1 around the origin, its points pushed in and out by seed.
    void lump(const Mat4& m, int rings, int segments, float roughness, unsigned seed, Vec4 color) {
        std::vector<Vec3> pts;
        for (int r = 0; r <= rings; ++r) {
            const float phi = 3.14159265f * static_cast<float>(r) / static_cast<float>(rings);
            for (int s = 0; s < segments; ++s) {
                const float th = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
                seed = seed * 1664525u + 1013904223u;
                const float jitter =
                    1.0f +
                    roughness * ((static_cast<float>(seed >> 8) / 16777216.0f) * 2.0f - 1.0f);
                const float k = (r == 0 || r == rings) ? 1.0f : jitter;
                pts.push_back(Vec3(std::sin(phi) * std::cos(th), std::cos(phi),
                                   std::sin(phi) * std::sin(th)) *
                              k);
            }
        }
        auto at = [&](int r, int s) {
            return pts[static_cast<size_t>(r * segments + (s % segments))];
        };
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s)
                quad(m, at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s), color);
    }

    engine::MeshPtr finish(std::string name) {
        mesh_->name = std::move(name);
        return std::move(mesh_);
    }

  private:
    Vec4 tint_;
    engine::MeshPtr mesh_ = std::make_shared<engine::Mesh>();
    bool skinned_ = false;
    Binding rigid_;
    BindFn bind_;
};

}  // namespace frontend::meshes
