// Triangle trees kept in the content cache: a level's scenery is a mesh of a hundred thousand
// triangles or more, whose tree takes longer to build than the rest of the level's load. The
// same triangles under the same build make the same tree, so it is kept under the digest of
// the mesh and read back in place the next time.
//
// The bytes are Bullet's own in-place image of the tree. The cache vouches only that they are
// what this build stored: before use, every node is checked to point inside the tree and every
// leaf at a triangle of the mesh, so that damaged bytes make a tree that is built again, never
// one that reads outside its arrays.
#include <cstdlib>
#include <cstring>

#include "engine/core/content_cache.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine::physics_detail {

namespace {

// Smaller meshes build their tree faster than a file is read.
constexpr size_t kKeptFromTriangles = 20000;

Digest mesh_key(const ShapeData& d) {
    return DigestBuilder()
        .add("triangle tree 1")
        .add(std::string_view(reinterpret_cast<const char*>(d.vertices.data()),
                              d.vertices.size() * sizeof(btScalar)))
        .add(std::string_view(reinterpret_cast<const char*>(d.indices.data()),
                              d.indices.size() * sizeof(int)))
        .finish();
}

/// True when the tree's arrays lie inside its bytes, every node stays inside the tree and
/// every leaf names a triangle.
bool sound(btQuantizedBvh& bvh, size_t bytes, int triangles) {
    if (!bvh.isQuantized()) return false;
    const QuantizedNodeArray& nodes = bvh.getQuantizedNodeArray();
    const BvhSubtreeInfoArray& subtrees = bvh.getSubtreeInfoArray();
    const int n = nodes.size();
    if (n <= 0 || subtrees.size() < 0) return false;
    const std::uint64_t arrays =
        static_cast<std::uint64_t>(n) * sizeof(btQuantizedBvhNode) +
        static_cast<std::uint64_t>(subtrees.size()) * sizeof(btBvhSubtreeInfo);
    if (sizeof(btQuantizedBvh) + arrays > bytes || bvh.calculateSerializeBufferSize() != bytes)
        return false;
    for (int i = 0; i < n; ++i) {
        const btQuantizedBvhNode& node = nodes[i];
        if (node.isLeafNode()) {
            if (node.getPartId() != 0 || node.getTriangleIndex() < 0 ||
                node.getTriangleIndex() >= triangles)
                return false;
        } else if (node.getEscapeIndex() <= 1 || node.getEscapeIndex() > n - i) {
            return false;
        }
    }
    for (int i = 0; i < subtrees.size(); ++i) {
        const btBvhSubtreeInfo& s = subtrees[i];
        if (s.m_rootNodeIndex < 0 || s.m_subtreeSize <= 0 || s.m_rootNodeIndex >= n ||
            s.m_subtreeSize > n - s.m_rootNodeIndex)
            return false;
    }
    return true;
}

}  // namespace

void KeptBvh::Free::operator()(KeptBvh* k) const {
    if (k->bvh) k->bvh->~btQuantizedBvh();
    std::free(k->bytes);
    delete k;
}

std::unique_ptr<btBvhTriangleMeshShape> make_triangle_tree(ShapeData& d) {
    const int triangles = static_cast<int>(d.indices.size() / 3);
    const ContentCache* cache = content_cache_in_use();
    if (!cache || static_cast<size_t>(triangles) < kKeptFromTriangles)
        return std::make_unique<btBvhTriangleMeshShape>(d.mesh.get(), true);
    const Digest key = mesh_key(d);
    if (const std::optional<std::string> bytes = cache->load_made(key)) {
        // Bullet reads the tree in place from 16-byte aligned memory, kept with the shape.
        const size_t size = (bytes->size() + 15) / 16 * 16;
        std::unique_ptr<KeptBvh, KeptBvh::Free> kept(new KeptBvh);
        kept->bytes = std::aligned_alloc(16, size);
        if (kept->bytes && bytes->size() >= sizeof(btQuantizedBvh)) {
            std::memcpy(kept->bytes, bytes->data(), bytes->size());
            // Bullet reads a plain quantized tree back, and hands it to the shape as its
            // optimized kind, as Bullet's own reading does: that kind adds no data, only
            // refitting, never asked of a static mesh.
            kept->bvh = btQuantizedBvh::deSerializeInPlace(
                kept->bytes, static_cast<unsigned>(bytes->size()), false);
            if (kept->bvh && sound(*kept->bvh, bytes->size(), triangles)) {
                auto shape = std::make_unique<btBvhTriangleMeshShape>(d.mesh.get(), true, false);
                shape->setOptimizedBvh(reinterpret_cast<btOptimizedBvh*>(kept->bvh));
                d.kept_bvh = std::move(kept);
                return shape;
            }
        }
    }
    auto shape = std::make_unique<btBvhTriangleMeshShape>(d.mesh.get(), true);
    const btOptimizedBvh* bvh = shape->getOptimizedBvh();
    const unsigned size = bvh->calculateSerializeBufferSize();
    void* buffer = std::aligned_alloc(16, (size + 15) / 16 * 16);
    if (buffer && bvh->serializeInPlace(buffer, size, false))
        cache->store_made(key, std::string_view(static_cast<const char*>(buffer), size));
    std::free(buffer);
    return shape;
}

}  // namespace engine::physics_detail
