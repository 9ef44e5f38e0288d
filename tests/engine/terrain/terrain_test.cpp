// The ground from terrain recipes: its shape, its materials, its collider, and the helpers that
// put things on it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/content_cache.hpp"
#include "engine/core/errors.hpp"
#include "engine/physics/physics.hpp"
#include "engine/terrain/scatter.hpp"
#include "engine/terrain/terrain.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

using engine::HeightField;
using engine::TerrainMaterial;
using engine::TerrainRecipe;
using engine::Vec2;
using engine::Vec3;

TerrainRecipe recipe_from(const std::string& yaml) {
    return engine::read_terrain_recipe(engine::Data::parse_text(yaml, "terrain/test.yaml"), "test");
}

HeightField ground_from(const std::string& yaml) {
    const TerrainRecipe r = recipe_from(yaml);
    return engine::build_ground(r, r.size, r.cell);
}

const char* kHills = R"(
size: [400, 300]
cell: 4
seed: 3
noise: [{wavelength: 120, amplitude: 15}, {wavelength: 30, amplitude: 2}]
features:
  - {ridge: [[-150, 80], [150, 100]], height: 40, width: 120}
)";

TEST(HeightFieldTest, HeightsFollowTheCellTrianglesAndNormalsTheirSlope) {
    HeightField f(3, 3, 2.0f, Vec2(-2.0f, -2.0f));
    // One cell raised at its far corner: only the upper triangle of cell (0, 0) tilts.
    f.at(1, 1) = 4.0f;
    EXPECT_FLOAT_EQ(f.height_at(-2.0f, -2.0f), 0.0f);
    EXPECT_FLOAT_EQ(f.height_at(0.0f, 0.0f), 4.0f);
    EXPECT_FLOAT_EQ(f.height_at(-1.5f, -1.5f), 0.0f);     // below the diagonal: flat
    EXPECT_NEAR(f.height_at(-0.5f, -0.5f), 2.0f, 1e-5f);  // above it: half way up
    EXPECT_FLOAT_EQ(f.height_at(-9.0f, -9.0f), 0.0f);     // clamped to the edge
    EXPECT_TRUE(f.covers(2.0f, 2.0f));
    EXPECT_FALSE(f.covers(2.1f, 0.0f));
    EXPECT_NEAR(f.normal_at(-1.5f, -1.5f).y, 1.0f, 1e-6f);
    const Vec3 n = f.normal_at(-0.4f, -0.4f);
    EXPECT_LT(n.x, 0.0f);
    EXPECT_LT(n.z, 0.0f);
}

TEST(TerrainRecipeTest, FeaturesShapeTheGroundWhereTheyArePlaced) {
    const HeightField g = ground_from(R"(
size: [800, 800]
cell: 2
noise: [{wavelength: 200, amplitude: 6}]
features:
  - {ridge: [[-300, 200], [300, 200]], height: 50, width: 100}
  - {valley: [[-300, -200], [300, -200]], depth: 20, width: 80}
  - {pass: [[0, 120], [0, 280]], width: 20, bank: 30}
  - {flat: [-200, 0], size: [40, 30], height: 3, bank: 10}
  - {road: [[100, -100], [100, 100]], width: 6, bank: 6}
  - {river: [[-350, -300], [350, -320]], width: 10, depth: 3, bank: 10}
  - {lake: [250, 0], radius: 30, depth: 4, bank: 10}
)");
    auto h = [&](float x, float z) { return g.height_at(x, z); };
    // The ridge's crest stands high above the ground beside it; the valley sinks.
    EXPECT_GT(h(-200, 200) - h(-200, 120), 35.0f);
    EXPECT_LT(h(-200, -200) - h(-200, -130), -12.0f);
    // The pass cuts the ridge down to the ground at its ends.
    EXPECT_LT(h(0, 200), h(-200, 200) - 30.0f);
    EXPECT_NEAR(h(0, 200), (h(0, 120) + h(0, 280)) * 0.5f, 3.0f);
    // The pad is flat at its height; the road is level across its width.
    for (float x : {-218.0f, -200.0f, -182.0f})
        for (float z : {-13.0f, 0.0f, 13.0f}) EXPECT_NEAR(h(x, z), 3.0f, 0.01f) << x << "," << z;
    for (float z : {-80.0f, 0.0f, 60.0f}) EXPECT_NEAR(h(97, z), h(103, z), 0.05f) << z;
    // The river bed lies below its banks and never climbs downstream.
    EXPECT_LT(h(0, -310), h(0, -280) - 2.0f);
    float previous = 1e9f;
    for (float x = -340.0f; x <= 340.0f; x += 20.0f) {
        const auto [d, s] = engine::distance_to_line(Vec2(x, -300 - (x + 350) / 700 * 20),
                                                     {{-350, -300}, {350, -320}});
        (void)s;
        ASSERT_LT(d, 1.0f);
        const float bed = h(x, -300 - (x + 350) / 700 * 20);
        EXPECT_LE(bed, previous + 0.05f) << x;
        previous = bed;
    }
    // The lake's water stands over its bed and below the ground round it.
    const TerrainRecipe r = recipe_from(
        "size: [800, 800]\ncell: 2\nfeatures:\n  - {lake: [0, 0], radius: 30, depth: 4}\n");
    const HeightField flat = engine::build_ground(r, r.size, r.cell);
    const auto water = engine::build_water(r, flat);
    ASSERT_EQ(water.size(), 1u);
    EXPECT_GT(water[0].levels[0], flat.height_at(0, 0));
    EXPECT_LT(water[0].levels[0], flat.height_at(60, 0));
}

TEST(TerrainRecipeTest, HeightsDependOnTheirPointAloneAndStayAsTheLevelsWereLaidOut) {
    // The noise keeps what it read last to speed up runs of samples; the heights must not
    // depend on that. A grid twice as coarse meets the noise's cells in other runs, and still
    // finds the very same height at the points the grids share. (A long thin ground: rows that
    // stay in one cell of the slowest octave while the columns cross several.)
    const TerrainRecipe r = recipe_from(R"(
size: [200, 1200]
cell: 2
seed: 5
noise: [{wavelength: 900, amplitude: 30}, {wavelength: 90, amplitude: 12}, {wavelength: 7, amplitude: 1}]
features:
  - {ridge: [[-90, 60], [0, 90], [90, 40]], height: 40, width: 120, roughness: 0.5}
  - {peak: [30, -300], height: 80, width: 160}
)");
    const HeightField fine = engine::build_ground(r, r.size, 2.0f);
    const HeightField coarse = engine::build_ground(r, r.size, 4.0f);
    ASSERT_EQ(fine.width(), 2 * coarse.width() - 1);
    ASSERT_EQ(fine.depth(), 2 * coarse.depth() - 1);
    int differing = 0;
    for (int j = 0; j < coarse.depth(); ++j)
        for (int i = 0; i < coarse.width(); ++i)
            differing += fine.sample(2 * i, 2 * j) != coarse.sample(i, j);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(fine.range().second - fine.range().first, 60.0f);  // the features are there
    // And the heights are those the levels were laid out on, to the bit.
    std::uint64_t digest = 14695981039346656037ull;
    for (float h : fine.heights()) {
        std::uint32_t bits;
        std::memcpy(&bits, &h, sizeof bits);
        digest = (digest ^ bits) * 1099511628211ull;
    }
    EXPECT_EQ(digest, 0x5b0863bb157ec2e3ull);
}

TEST(TerrainRecipeTest, MaterialsGoBySlopeAndHeightInMetres) {
    // Gentle noise of a fifth of a metre: however low or high its range, no snow.
    const TerrainRecipe low = recipe_from(
        "size: [200, 200]\ncell: 2\nsnow_line: 150\n"
        "noise: [{wavelength: 40, amplitude: 0.2}]\n");
    const HeightField lg = engine::build_ground(low, low.size, low.cell);
    for (float x = -90; x <= 90; x += 10)
        for (float z = -90; z <= 90; z += 10)
            EXPECT_NE(lg.material_at(x, z, low.materials), TerrainMaterial::Snow);
    // A real peak: snow on its top, rock on its steep flank, meadow on the flat below.
    const TerrainRecipe peak = recipe_from(R"(
size: [1200, 1200]
cell: 4
snow_line: 150
features:
  - {peak: [0, 0], height: 400, width: 500, roughness: 0}
)");
    const HeightField pg = engine::build_ground(peak, peak.size, peak.cell);
    EXPECT_EQ(pg.material_at(0, 0, peak.materials), TerrainMaterial::Snow);
    EXPECT_EQ(pg.material_at(120, 0, peak.materials), TerrainMaterial::Rock);
    EXPECT_EQ(pg.material_at(500, 500, peak.materials), TerrainMaterial::Meadow);
    EXPECT_EQ(engine::classify_ground(0.15f, 10.0f, {}), TerrainMaterial::Grass);
    EXPECT_EQ(engine::classify_ground(0.3f, 10.0f, {}), TerrainMaterial::Dirt);
}

TEST(TerrainRecipeTest, BadRecipesNameTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"size: [100, 100]\ncell: -1\n", ":2:"},
        {"features:\n  - {volcano: [0, 0]}\n", "unknown terrain feature"},
        {"features:\n  - {ridge: [[0, 0]], height: 3}\n", "two points"},
        {"features:\n  - {flat: [0, 0]}\n", "needs a size"},
        {"noise: [{wavelength: 0, amplitude: 3}]\n", "wavelength must be a positive"},
        {"size: [100000, 100]\ncell: 1\n", "4096"},
    };
    for (const auto& [yaml, what] : cases) {
        try {
            recipe_from(yaml);
            ADD_FAILURE() << "accepted: " << yaml;
        } catch (const engine::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(what), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("terrain/test.yaml"), std::string::npos);
        }
    }
}

class TerrainTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::Physics::install();
        engine::Terrain::clear_cache();
    }
    engine::Terrain& terrain_at(Vec3 where, const char* yaml = kHills) {
        // Created once its recipe is set, as a scene or a template copy does.
        auto& o = make_object("Terrain");
        o.set_active(false);
        o.set_position(where);
        auto* t = o.add_component<engine::Terrain>();
        t->recipe = std::make_shared<TerrainRecipe>(recipe_from(yaml));
        o.set_active(true);
        EXPECT_FALSE(t->ground().empty());
        return *t;
    }
};

TEST_F(TerrainTest, AGroundKeptInTheContentCacheIsItsRecipesAndOnlyItsRecipes) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("ridgeline-kept-ground-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "terrain");
    const auto write_recipe = [&](int seed) {
        std::ofstream(dir / "terrain" / "kept.yaml")
            << "size: [300, 200]\ncell: 2\nseed: " << seed
            << "\nnoise: [{wavelength: 80, amplitude: 9}]\n"
               "features:\n  - {peak: [20, 10], height: 40, width: 120}\n";
    };
    write_recipe(4);
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "build.yaml") << "scenes:\n  - Main: scenes/main.yaml\n";
    std::ofstream(dir / "scenes" / "main.yaml") << "objects: []\n";
    rt().set_content_dir(dir.string());
    rt().set_content_cache((dir / "cache").string(), "test build");
    const auto fresh_ground = [&] {
        engine::Terrain::clear_cache();
        engine::clear_terrain_recipes();
        auto& o = make_object("Terrain");
        o.set_active(false);
        auto* t = o.add_component<engine::Terrain>();
        t->recipe = engine::load_terrain_recipe("kept");
        o.set_active(true);
        return std::make_pair(t->ground(),
                              engine::build_ground(*t->recipe, t->recipe->size, t->recipe->cell));
    };
    const auto kept = [&] {
        std::vector<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(dir / "cache"))
            if (e.path().extension() == ".made") out.push_back(e.path());
        return out;
    };

    // Made, then read back: the very heights a fresh generation gives.
    const auto [made, generated] = fresh_ground();
    EXPECT_TRUE(made.heights() == generated.heights());
    ASSERT_EQ(kept().size(), 1u);
    EXPECT_TRUE(fresh_ground().first.heights() == generated.heights());

    // What the cache holds is what is used (here a forged flat ground of the right size)...
    const std::string name = kept()[0].stem().string();
    engine::Digest key{};
    for (size_t i = 0; i < key.size(); ++i) key[i] = std::stoi(name.substr(2 * i, 2), nullptr, 16);
    const engine::ContentCache cache((dir / "cache").string(), "test build");
    std::string flat = *cache.load_made(key);
    const float seven = 7.0f;
    for (size_t at = 8; at + 4 <= flat.size(); at += 4) std::memcpy(flat.data() + at, &seven, 4);
    cache.store_made(key, flat);
    EXPECT_EQ(fresh_ground().first.range(), std::make_pair(7.0f, 7.0f));
    // ... unless it does not measure up: then the ground is made again.
    cache.store_made(key, flat.substr(0, flat.size() - 4));
    EXPECT_TRUE(fresh_ground().first.heights() == generated.heights());

    // Another recipe under the same name never meets the first one's ground.
    write_recipe(5);
    const auto [other, other_generated] = fresh_ground();
    EXPECT_TRUE(other.heights() == other_generated.heights());
    EXPECT_FALSE(other.heights() == generated.heights());
    EXPECT_EQ(kept().size(), 2u);
    engine::Terrain::clear_cache();
    engine::clear_terrain_recipes();
    fs::remove_all(dir);
}

TEST_F(TerrainTest, WhatIsSeenIsWhatIsHitAndWalkedOn) {
    // A terrain object set down off the origin: ground heights, rays and normals agree there.
    engine::Terrain* t = &terrain_at({100, 5, -50});
    engine::Object& o = t->object();
    ASSERT_NE(o.get_component<engine::TerrainCollider>(), nullptr);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> x(-195, 195), z(-145, 145);
    for (int k = 0; k < 200; ++k) {
        const Vec3 p{100 + x(rng), 0, -50 + z(rng)};
        const auto hit = engine::Physics::raycast(p + Vec3(0, 500, 0), {0, -1, 0}, 1000.0f);
        ASSERT_TRUE(hit.has_value()) << p.x << "," << p.z;
        EXPECT_NEAR(hit->point.y, t->height_at(p), 2e-3f) << p.x << "," << p.z;
        EXPECT_GT(glm::dot(hit->normal, t->normal_at(p)), 0.999f);
    }
    EXPECT_EQ(engine::Terrain::under({100, 0, -50}), t);
    EXPECT_EQ(engine::Terrain::under({400, 0, -50}), nullptr);
}

TEST_F(TerrainTest, PlacementsStandOnTheGroundAndTheirPartsMoveWithThem) {
    auto& root = make_object("Level");
    root.add_component<engine::GroundPlacement>();
    auto& path = make_object("Path", &root);  // a folder of waypoints
    auto& w0 = make_object("W0", &path);
    w0.set_local_position({-60, 0, 10});
    auto& w1 = make_object("W1", &path);
    w1.set_local_position({40, 0, 90});
    auto& truck = make_object("Truck", &root);
    truck.add_component<engine::BoxCollider>();
    truck.set_local_position({20, 0, 60});
    auto& tank = make_object("Tank", &truck);  // a part, 3 m behind on a slope
    tank.set_local_position({0, 1.2f, -3});
    auto& stand = make_object("Stand", &root);  // authored 6 m up: stays 6 m above the ground
    stand.set_local_position({-20, 6, 30});

    engine::Terrain& t = terrain_at({0, 20, 0});  // raised: nothing is left at y = 0 by chance
    for (engine::Object* o : {&w0, &w1, &truck}) {
        EXPECT_GT(o->position().y, 5.0f) << o->name();
        EXPECT_NEAR(o->position().y, t.height_at(o->position()), 1e-4f) << o->name();
    }
    EXPECT_NEAR(stand.position().y, t.height_at(stand.position()) + 6.0f, 1e-4f);
    EXPECT_FLOAT_EQ(tank.local_position().y, 1.2f);
    EXPECT_NEAR(tank.position().y, truck.position().y + 1.2f, 1e-4f);
    EXPECT_FLOAT_EQ(path.position().y, 0.0f);

    // A placement made later (a level copied in after the ground) lands too, and setting down
    // again starts from the authored heights, not from where the last terrain put them.
    auto& late = make_object("Late");
    auto& rock = make_object("Rock", &late);
    rock.set_local_position({50, 0.5f, -40});
    auto* placement = late.add_component<engine::GroundPlacement>();
    EXPECT_NEAR(rock.position().y, t.height_at(rock.position()) + 0.5f, 1e-4f);
    placement->place_on(t);
    EXPECT_NEAR(rock.position().y, t.height_at(rock.position()) + 0.5f, 1e-4f);
}

TEST_F(TerrainTest, FollowersKeepTheirFeetOnWhateverIsUnderThem) {
    // Hills, with a level patch where the deck stands.
    engine::Terrain& t = terrain_at({0, 0, 0}, R"(
size: [400, 300]
cell: 4
seed: 3
noise: [{wavelength: 120, amplitude: 15}, {wavelength: 30, amplitude: 2}]
features:
  - {flat: [0, 0], size: [20, 20], bank: 20}
)");
    auto& walker = make_object("Walker");
    walker.add_component<engine::CapsuleCollider>()->center = {0, 0.9f, 0};
    walker.add_component<engine::GroundFollower>();
    walker.set_position({-100, 50, -100});
    // A platform on the way: the walker climbs onto it (within its step) and down again.
    auto& deck = make_object("Deck");
    deck.set_position(t.on_ground({0, 0, 0}) + Vec3(0, 0.25f, 0));
    deck.add_component<engine::BoxCollider>()->size = {10, 0.5f, 10};
    step();
    for (float s = 0.0f; s <= 1.0f; s += 0.01f) {
        const Vec3 p = glm::mix(Vec3(-100, 0, -100), Vec3(100, 0, 100), s);
        walker.set_position({p.x, walker.position().y, p.z});
        step();
        const bool on_deck = std::abs(p.x) < 5.0f && std::abs(p.z) < 5.0f;
        const float want = on_deck ? deck.position().y + 0.25f : t.height_at(walker.position());
        EXPECT_NEAR(walker.position().y, want, 1e-3f) << s;
    }
}

}  // namespace

namespace {

const char* kForest = R"(
seed: 9
area: [300, 300]
keep_clear:
  - {rect: [-30, -30, 30, 30]}
  - {line: [[0, 30], [0, 150]], width: 10}
layers:
  - {kind: conifer, density: 200, cluster: 60, cover: 0.6, collider: trunk}
  - {kind: bush, density: 300, cluster: 40, cover: 0.5}
  - {kind: rock, density: 20, cover: 0.9, collider: rock, on: [grass, meadow, dirt, rock]}
)";

TEST_F(TerrainTest, ScenerySpreadsDeterministicallyKeepsPathsClearAndOnlyTrunksAndRocksAreSolid) {
    engine::Terrain& t = terrain_at({0, 0, 0});
    const auto r =
        engine::read_scatter_recipe(engine::Data::parse_text(kForest, "scenery/test.yaml"), "test");
    const auto all = engine::place_scatter(r, t, {0, 0, 0}, 1.0f, false);
    const auto solid = engine::place_scatter(r, t, {0, 0, 0}, 1.0f, true);
    ASSERT_GT(all.size(), 500u);
    EXPECT_EQ(engine::place_scatter(r, t, {0, 0, 0}, 1.0f, false).size(), all.size());
    std::size_t solid_in_all = 0;
    for (const auto& s : all) {
        EXPECT_FALSE(std::abs(s.position.x) < 30 && std::abs(s.position.z) < 30)
            << "in the clearing";
        EXPECT_FALSE(std::abs(s.position.x) < 5 && s.position.z > 30 && s.position.z < 150)
            << "on the path";
        EXPECT_NEAR(s.position.y, t.height_at(s.position), 1e-4f);
        if (s.layer != 1) ++solid_in_all;
    }
    // Headless gets the trunks and rocks only, the very ones the view shows.
    EXPECT_EQ(solid.size(), solid_in_all);
    for (const auto& s : solid) EXPECT_NE(s.layer, 1);
    // Half the density: about half the scenery.
    const auto half = engine::place_scatter(r, t, {0, 0, 0}, 0.5f, false);
    EXPECT_NEAR(static_cast<float>(half.size()) / all.size(), 0.5f, 0.12f);

    // A scatter on the ground stops a shot at a trunk.
    auto& o = make_object("Forest");
    o.set_active(false);
    auto* scatter = o.add_component<engine::Scatter>();
    scatter->recipe = std::make_shared<engine::ScatterRecipe>(r);
    o.set_active(true);
    ASSERT_EQ(scatter->obstacles().size(), solid.size());
    const engine::ScatterInstance& tree = scatter->obstacles().front();
    const Vec3 at = tree.position + Vec3(0, 1.5f, 0);
    const auto hit = engine::Physics::raycast(at + Vec3(-1.5f, 0, 0), {1, 0, 0}, 3.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), "Obstacles");
    EXPECT_LT(hit->distance, 1.5f);  // the trunk's side, short of its middle
}

}  // namespace
