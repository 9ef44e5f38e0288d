// Model generators and recipe files: every kind builds sound geometry, names and files resolve
// to kinds, bad recipes are refused, and rigged kinds come skinned to their rig's bones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/errors.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/rig.hpp"
#include "frontend/meshes/creature_meshes.hpp"
#include "frontend/meshes/mesh_recipes.hpp"

namespace {

using frontend::MeshRecipe;

// Starts from an inverted box, so the first vertex replaces both corners whatever its coordinates.
// The minimum and maximum are taken per component, so a returned corner need not be a vertex of
// the mesh. A mesh without positions comes back still inverted, with lo above hi.
std::pair<engine::Vec3, engine::Vec3> bounds(const engine::Mesh& m) {
    engine::Vec3 lo(1e30f), hi(-1e30f);
    for (const auto& p : m.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
    return {lo, hi};
}

// Only the kind and the resolution are set; every other field keeps the default of MeshRecipe.
// Tests change the one field they are about on the returned copy, so a changed default reaches all
// of them.
MeshRecipe recipe_of(const std::string& kind) {
    MeshRecipe r;
    r.kind = kind;
    r.resolution = 8;
    return r;
}

TEST(MeshKinds, EveryKindBuildsTrianglesWithValidIndicesAndColours) {
    // The list comes from the generators themselves, so a newly added kind is checked here at
    // once. It must then rest at height 0 or be named in one of the exceptions below.
    for (const std::string& kind : frontend::mesh_kinds()) {
        SCOPED_TRACE(kind);
        const engine::MeshPtr m = frontend::build_mesh(recipe_of(kind));
        ASSERT_TRUE(m);
        ASSERT_FALSE(m->indices.empty());
        EXPECT_EQ(m->indices.size() % 3, 0u);
        EXPECT_EQ(m->colors.size(), m->positions.size());
        // An assertion, not an expectation: it ends the whole test at the first index outside the
        // vertex array, and the kinds after it are not tried.
        for (std::uint32_t i : m->indices) ASSERT_LT(i, m->positions.size());
        const auto [lo, hi] = bounds(*m);
        EXPECT_GT(glm::length(hi - lo), 0.1f);
        // Props and characters stand on their object's origin (the bullet is centred on it);
        // scattered trees and fence posts sink their foot a little, so that none floats on a
        // slope.
        const bool sunk =
            kind == "conifer" || kind == "broadleaf" || kind == "dead_tree" || kind == "rail_fence";
        // A sunk kind must have its lowest vertex between -0.35 and -0.25, the others between
        // -0.05 and 0.05. Terrain is left out because its lowest point depends on its heights.
        if (kind != "bullet" && kind != "terrain") {
            EXPECT_NEAR(lo.y, sunk ? -0.3f : 0.0f, 0.05f);
        }
    }
}

TEST(MeshKinds, NamesResolveToTheLongestKindWordTheyContain) {
    // Pairs of an object's name and the kind expected for it; an empty kind means that the name
    // matches none. Case does not matter, and some names reach a kind through another word, as
    // Guard1 does soldier and OldStag does deer.
    const std::vector<std::pair<std::string, std::string>> cases{{"tree_2", "tree"},
                                                                 {"Deer", "deer"},
                                                                 {"Rock1", "rock"},
                                                                 {"soldier", "soldier"},
                                                                 {"barrel", "barrel"},
                                                                 {"Cube", ""},
                                                                 {"", ""},
                                                                 {"OakTree", "tree"},
                                                                 {"FinalCheckPoint", "checkpoint"},
                                                                 {"Guard1", "soldier"},
                                                                 {"Jeep", "jeep"},
                                                                 {"Player", "hunter"},
                                                                 {"Hostage", "prisoner"},
                                                                 {"FuelTank", "fuel_tank"},
                                                                 {"OldStag", "deer"},
                                                                 {"Helicopter", "helicopter"},
                                                                 {"Canvas", ""}};
    for (const auto& [name, kind] : cases) EXPECT_EQ(frontend::kind_from_name(name), kind) << name;
}

TEST(MeshKinds, RecipeFilesAreReadAndBadOnesRefusedWithTheirLine) {
    const auto ok = frontend::read_mesh_recipe(engine::Data::parse_text(
        "kind: terrain\nextent: 50\nresolution: 10\nheight: 3\nseed: 9\ncolor: [1, 0.5, 0.5]\n"
        "size: 2\n",
        "ok.yaml"));
    EXPECT_EQ(ok.kind, "terrain");
    EXPECT_EQ(ok.resolution, 10);
    EXPECT_FLOAT_EQ(ok.extent, 50.0f);
    EXPECT_EQ(ok.seed, 9);
    // Three numbers are enough for a colour: the fourth component becomes 1.
    EXPECT_EQ(ok.color, engine::Vec4(1, 0.5f, 0.5f, 1));
    // A single number for size is spread over all three axes.
    EXPECT_EQ(ok.size, engine::Vec3(2.0f));
    const auto hut = frontend::read_mesh_recipe(engine::Data::parse_text(
        "kind: barracks\nfootprint: [6, 4]\nwall_height: 2.5\npath: [[0, 0], [3, 4]]\n",
        "hut.yaml"));
    EXPECT_EQ(hut.footprint, engine::Vec2(6, 4));
    EXPECT_FLOAT_EQ(hut.wall_height, 2.5f);
    EXPECT_EQ(hut.path, (std::vector<engine::Vec2>{{0, 0}, {3, 4}}));

    // Each recipe is paired with a piece of the message it must be refused with, so a refusal for
    // some other reason fails too.
    const std::vector<std::pair<std::string, std::string>> bad{
        {"kind: dragon\n", "unknown mesh kind dragon"},
        {"extent: 3\n", "needs a kind"},
        {"kind: terrain\nresolution: 0\n", "resolution must be"},
        {"kind: tree\ncolor: [1, 2]\n", "list of 4 numbers"},
        {"kind: tree\nseed: many\n", "expected a number"},
        {"kind: deer\nantlers: 12\n", "antlers must be 0..8"},
        {"kind: cabin\nfootprint: [0.5, 4]\n", "footprint must be"},
        {"kind: barracks\nwall_height: -2\n", "wall_height must be"},
        {"kind: fence\npath: [[0, 0]]\n", "at least 2 points"},
        {"kind: fence\npath: [[0, 0], [0, 0]]\n", "must be apart"},
        {"kind: rail_fence\npath: [[0, 0], [1, 2, 3]]\n", "list of 2 numbers"}};
    for (const auto& [text, what] : bad) {
        try {
            // The second argument is the name that errors report as their source, which the check
            // for "bad.yaml:" below relies on. An exception of another type is not caught here and
            // ends the test as a failure.
            frontend::read_mesh_recipe(engine::Data::parse_text(text, "bad.yaml"));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const engine::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(what), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("bad.yaml:"), std::string::npos) << e.what();
        }
    }
}

TEST(MeshKinds, BuildingsFillTheirFootprintAndRiseWithTheirWalls) {
    struct Case {
        std::string kind;
        float out_x;  // what may stand out of the footprint along x (the cabin's chimney)
    };
    for (const Case& c : {Case{"cabin", 0.4f}, Case{"barracks", 0.0f}}) {
        SCOPED_TRACE(c.kind);
        // Two footprints of different size and proportion, so a building of fixed size cannot pass
        // for both.
        for (const engine::Vec2 f : {engine::Vec2(4, 3), engine::Vec2(12, 6)}) {
            MeshRecipe r = recipe_of(c.kind);
            r.footprint = f;
            r.wall_height = 2.5f;
            const auto [lo, hi] = bounds(*frontend::build_mesh(r));
            EXPECT_NEAR(lo.x, -f.x * 0.5f, 0.05f);
            // The right side is a range, to leave room for the chimney: with a footprint 4 wide, a
            // cabin may end between 1.95 and 2.45 and a barracks between 1.95 and 2.05. The
            // footprint's second number runs along z.
            EXPECT_GE(hi.x, f.x * 0.5f - 0.05f);
            EXPECT_LE(hi.x, f.x * 0.5f + c.out_x + 0.05f);
            EXPECT_NEAR(lo.z, -f.y * 0.5f, 0.1f);
            EXPECT_NEAR(hi.z, f.y * 0.5f, 0.1f);
        }
    }
    // Higher walls (a watchtower's: a higher platform) lift the roof by as much.
    for (const std::string kind : {"cabin", "barracks", "watchtower"}) {
        SCOPED_TRACE(kind);
        MeshRecipe r = recipe_of(kind);
        r.wall_height = 3.0f;
        const float low = bounds(*frontend::build_mesh(r)).second.y;
        r.wall_height = 5.0f;
        // Walls raised from 3 to 5 must lift the highest point by 2, give or take 0.3.
        EXPECT_NEAR(bounds(*frontend::build_mesh(r)).second.y - low, 2.0f, 0.3f);
    }
}

TEST(MeshKinds, FencesRunAlongTheirPathAndNowhereElse) {
    // An L of two runs, 7 m and 4.5 m long (neither a whole number of post gaps).
    const std::vector<engine::Vec2> path{{0, 0}, {7, 0}, {7, 4.5f}};
    // Distance on the ground from p to the nearest run of the path. The projection onto each run
    // is clamped to its ends: for (8, 2) the first run gives its end (7, 0), about 2.24 away, the
    // second gives (7, 2), 1 away, and the result is 1. A run of no length would divide by zero.
    auto off_path = [&](engine::Vec2 p) {
        float d = 1e30f;
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            const engine::Vec2 a = path[i], ab = path[i + 1] - a;
            const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
            d = std::min(d, glm::length(p - (a + ab * t)));
        }
        return d;
    };
    for (const std::string kind : {"fence", "rail_fence"}) {
        SCOPED_TRACE(kind);
        MeshRecipe r = recipe_of(kind);
        r.path = path;
        const auto m = frontend::build_mesh(r);
        float worst = 0.0f;
        // The smallest ground distance from each path point to a vertex. The worst distance alone
        // would accept a fence that stops short; this one requires something standing at the
        // corner and at both ends.
        std::vector<float> nearest(path.size(), 1e30f);
        for (const engine::Vec3& p : m->positions) {
            worst = std::max(worst, off_path({p.x, p.z}));
            for (std::size_t i = 0; i < path.size(); ++i)
                nearest[i] = std::min(nearest[i], glm::length(engine::Vec2(p.x, p.z) - path[i]));
        }
        EXPECT_LT(worst, 0.45f);  // the barbed wire leans 0.3 m out of a wire fence
        for (std::size_t i = 0; i < path.size(); ++i) EXPECT_LT(nearest[i], 0.2f) << "point " << i;
    }
}

TEST(MeshKinds, TerrainFollowsResolutionAndHeight) {
    MeshRecipe r = recipe_of("terrain");
    r.resolution = 6;
    r.extent = 60.0f;
    r.height = 5.0f;
    const auto m = frontend::build_mesh(r);
    // Resolution counts cells per side, not vertices: 6 by 6 cells of two triangles make 432
    // indices.
    EXPECT_EQ(m->indices.size(), 6u * 6u * 2u * 3u);
    const auto [lo, hi] = bounds(*m);
    // Extent is the full width, centred on the origin, so 60 reaches from -30 to 30.
    EXPECT_NEAR(lo.x, -30.0f, 1e-3f);
    EXPECT_NEAR(hi.z, 30.0f, 1e-3f);
    EXPECT_GE(lo.y, 0.0f);
    EXPECT_LE(hi.y, 5.0f);
}

TEST(MeshKinds, HeightFieldOfTooFewSamplesIsEmptyNotACrash) {
    // A 3 by 3 field needs nine samples and gets two. The result is still a mesh that can be
    // dereferenced, only without triangles.
    EXPECT_TRUE(frontend::build_height_field(3, 3, {0, 1}, 1.0f)->indices.empty());
    // Here the samples suffice, but a single line of them encloses no cell.
    EXPECT_TRUE(
        frontend::build_height_field(1, 5, std::vector<float>(5, 0.0f), 1.0f)->indices.empty());
    // The smallest field that has a surface: four samples, one cell, two triangles.
    EXPECT_EQ(frontend::build_height_field(2, 2, {0, 0, 0, 1}, 1.0f)->indices.size(), 6u);
}

TEST(MeshRecipeFiles, EveryShippedRecipeReadsAndBuilds) {
    const std::filesystem::path dir =
        std::filesystem::path(RIDGELINE_SOURCE_DIR) / "content/meshes";
    int files = 0;
    // The iterator does not descend into subfolders, so recipes placed in one would not be
    // checked.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".yaml") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        const MeshRecipe r =
            frontend::read_mesh_recipe(engine::Data::parse_file(entry.path().string()));
        EXPECT_FALSE(frontend::build_mesh(r)->indices.empty());
    }
    // Without a minimum count, a folder with no recipes would pass with nothing checked.
    EXPECT_GE(files, 5);
}

TEST(RiggedKinds, ComeSkinnedToRealBonesInTheirRestPose) {
    int rigged = 0;
    for (const std::string& kind : frontend::mesh_kinds()) {
        const frontend::RigUse use = frontend::rig_use(kind);
        // An empty rig name marks a kind that is not skinned.
        if (use.rig.empty()) continue;
        SCOPED_TRACE(kind);
        ++rigged;
        const engine::Rig* rig = engine::find_rig(use.rig);
        ASSERT_TRUE(rig);
        const engine::MeshPtr m = frontend::build_mesh(recipe_of(kind));
        ASSERT_TRUE(m->skinned());
        ASSERT_EQ(m->weights.size(), m->positions.size());
        std::vector<bool> used(rig->skeleton().size(), false);
        for (std::size_t i = 0; i < m->joints.size(); ++i) {
            const engine::Vec4 w = m->weights[i];
            // Weights are shares of one vertex; under linear blending, a sum other than 1 would
            // scale the vertex as well as move it.
            ASSERT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-4f);
            // A slot of zero weight is skipped, so its joint number does not matter. For the rest
            // the range check must come before the write into used, which that number indexes.
            for (int k = 0; k < 4; ++k)
                if (w[k] > 0.0f) {
                    ASSERT_LT(m->joints[i][k], rig->skeleton().size());
                    used[m->joints[i][k]] = true;
                }
        }
        // Every bone carries some of the model (a prisoner has no rifle to carry).
        for (std::size_t b = 0; b < used.size(); ++b) {
            const std::string& bone = rig->skeleton().bone(static_cast<int>(b)).def.name;
            if (kind == "prisoner" && bone == "rifle") continue;
            EXPECT_TRUE(used[b]) << bone;
        }
    }
    // Keeps the test from passing with few or no kinds checked, should rig_use stop naming rigs.
    EXPECT_GE(rigged, 9);
}

TEST(RiggedKinds, AStagCarriesAntlersAboveADoesHead) {
    // The two recipes differ only in antlers, so the difference in height comes from them. The doe
    // relies on the default antler count.
    MeshRecipe doe = recipe_of("deer"), stag = recipe_of("deer");
    stag.antlers = 4;
    const float doe_top = bounds(*frontend::build_mesh(doe)).second.y;
    const float stag_top = bounds(*frontend::build_mesh(stag)).second.y;
    EXPECT_GT(stag_top, doe_top + 0.3f);
}

}  // namespace
