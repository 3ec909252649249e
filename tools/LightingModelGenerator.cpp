// Generates the four built-in lighting models as indexed-colour PNG bytes in a C++ source file,
// which the render library compiles in (the program writes them into an empty
// "LightingModels/" folder):
//   Random.png       grey patches of 62 levels (2 .. 254), mean about 67, from a seeded generator
//   Isometric.png    grey 128 everywhere: 1 bit, one palette entry
//   Cosine.png       128 x (1 - r) in 40 grey levels, 0 from r = 1 on
//   Angle Rings.png  red, teal, olive and purple rings to r 0.27, 0.5, 0.75 and 1, grey outside
// r is the distance of a pixel's centre from the picture's centre in units of half the side.
// A light byte of 128 is a light of 1.0 (the tracer divides by 128).
// Usage: lapizor_lightgen <output .cpp>
//
// The same build gives the same bytes on every machine: the random patches come from
// std::mt19937 (whose sequence the standard fixes) with our own conversions to numbers.
#include <lodepng.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int SIDE = 256;

using Rgb = std::array<uint8_t, 3>;

// A picture of palette indices with its palette (at most 256 colours).
struct IndexedPicture {
    std::vector<Rgb> palette;
    std::vector<uint8_t> indices = std::vector<uint8_t>(size_t(SIDE) * SIDE, 0);

    uint8_t indexOf(const Rgb& colour)
    {
        for (size_t i = 0; i < palette.size(); ++i)
            if (palette[i] == colour)
                return uint8_t(i);
        palette.push_back(colour);
        if (palette.size() > 256) {
            std::fprintf(stderr, "more than 256 colours in a lighting model\n");
            std::exit(1);
        }
        return uint8_t(palette.size() - 1);
    }
    void set(int x, int y, const Rgb& colour) { indices[size_t(y) * SIDE + size_t(x)] = indexOf(colour); }
};

// Distance of pixel (x, y)'s centre from the centre of the square, in half sides.
double radius(int x, int y)
{
    const double half = SIDE / 2.0;
    return std::hypot(x + 0.5 - half, y + 0.5 - half) / half;
}

Rgb grey(int level)
{
    const uint8_t v = uint8_t(level);
    return {v, v, v};
}

IndexedPicture makeIsometric()
{
    IndexedPicture picture;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x)
            picture.set(x, y, grey(128));
    return picture;
}

// 40 levels from 0 to 122, each 128 x (1 - r) rounded to the nearest level (122 caps the centre,
// where 128 x (1 - r) would be 125 .. 128); a level never grows with r.
IndexedPicture makeCosine()
{
    constexpr int LEVELS = 40;
    constexpr double TOP = 122;
    IndexedPicture picture;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            const double r = radius(x, y);
            const double light = r >= 1 ? 0 : 128 * (1 - r);
            const double step = TOP / (LEVELS - 1);
            const int level = std::min(LEVELS - 1, int(std::floor(light / step + 0.5)));
            picture.set(x, y, grey(int(std::lround(level * step))));
        }
    return picture;
}

// Colours from the centre outwards and the radius where each ends; a ring's edge is blended
// into the next colour over BLEND half sides, in eighths, so the palette stays small.
IndexedPicture makeAngleRings()
{
    const Rgb colours[5] = {{128, 0, 0}, {0, 128, 128}, {128, 128, 0}, {128, 0, 128}, {128, 128, 128}};
    const double edges[4] = {0.27, 0.5, 0.75, 1.0};
    const double BLEND = 2.0 / SIDE;
    IndexedPicture picture;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            const double r = radius(x, y);
            int ring = 0;
            while (ring < 4 && r > edges[ring] + BLEND / 2)
                ++ring;
            Rgb colour = colours[ring];
            if (ring < 4 && r > edges[ring] - BLEND / 2) {
                const double t = std::round((r - (edges[ring] - BLEND / 2)) / BLEND * 8) / 8;
                for (int c = 0; c < 3; ++c)
                    colour[size_t(c)] =
                        uint8_t(std::lround(colours[ring][size_t(c)] * (1 - t) + colours[ring + 1][size_t(c)] * t));
            }
            picture.set(x, y, colour);
        }
    return picture;
}

// Patches: the pixels nearest to each of CELLS random points (the points on distinct pixels, so
// that no patch is empty). The first 62 patches take the 62 levels once each; the others a level
// drawn towards the dark end (u^SKEW), which sets the mean near 67.
IndexedPicture makeRandom()
{
    constexpr int LEVELS = 62;
    constexpr int CELLS = 900;
    constexpr double SKEW = 3.3;
    std::mt19937 generator(20260312u);
    auto uniform = [&generator] { return generator() / 4294967296.0; };

    std::vector<int> cellX, cellY, cellLevel;
    std::vector<uint8_t> taken(size_t(SIDE) * SIDE, 0);
    while (int(cellX.size()) < CELLS) {
        const int x = int(uniform() * SIDE), y = int(uniform() * SIDE);
        if (taken[size_t(y) * SIDE + size_t(x)])
            continue;
        taken[size_t(y) * SIDE + size_t(x)] = 1;
        const int n = int(cellX.size());
        const int level = n < LEVELS ? n : std::min(LEVELS - 1, int(std::pow(uniform(), SKEW) * LEVELS));
        cellX.push_back(x);
        cellY.push_back(y);
        cellLevel.push_back(level);
    }
    IndexedPicture picture;
    for (int level = 0; level < LEVELS; ++level) // palette in level order
        picture.indexOf(grey(2 + int(std::lround(level * 252.0 / (LEVELS - 1)))));
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            int best = 0, bestDistance = SIDE * SIDE * 2;
            for (int i = 0; i < CELLS; ++i) {
                const int dx = x - cellX[size_t(i)], dy = y - cellY[size_t(i)];
                const int distance = dx * dx + dy * dy;
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = i;
                }
            }
            picture.indices[size_t(y) * SIDE + size_t(x)] = uint8_t(cellLevel[size_t(best)]);
        }
    return picture;
}

// The smallest bit depth that holds the palette's indices.
unsigned bitDepthFor(size_t colours) { return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8; }

bool encode(const IndexedPicture& picture, std::vector<unsigned char>& png)
{
    lodepng::State state;
    state.encoder.auto_convert = 0;
    state.info_raw.colortype = LCT_PALETTE;
    state.info_raw.bitdepth = 8;
    state.info_png.color.colortype = LCT_PALETTE;
    state.info_png.color.bitdepth = bitDepthFor(picture.palette.size());
    for (const Rgb& c : picture.palette) {
        lodepng_palette_add(&state.info_raw, c[0], c[1], c[2], 255);
        lodepng_palette_add(&state.info_png.color, c[0], c[1], c[2], 255);
    }
    const unsigned error = lodepng::encode(png, picture.indices, SIDE, SIDE, state);
    if (error)
        std::fprintf(stderr, "PNG encoding failed: %s\n", lodepng_error_text(error));
    return error == 0;
}

void appendArray(std::string& out, const char* name, const std::vector<unsigned char>& bytes)
{
    out += "const unsigned char ";
    out += name;
    out += "[] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 20 == 0)
            out += "\n   ";
        char number[8];
        std::snprintf(number, sizeof number, " %u,", unsigned(bytes[i]));
        out += number;
    }
    out += "\n};\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output .cpp>\n", argv[0]);
        return 2;
    }
    struct Model {
        const char* fileName;
        const char* arrayName;
        IndexedPicture picture;
    };
    const Model models[] = {{"Random.png", "RANDOM_PNG", makeRandom()},
                            {"Isometric.png", "ISOMETRIC_PNG", makeIsometric()},
                            {"Cosine.png", "COSINE_PNG", makeCosine()},
                            {"Angle Rings.png", "ANGLE_RINGS_PNG", makeAngleRings()}};
    std::string source = "// Generated by lapizor_lightgen (tools/LightingModelGenerator.cpp): do not edit.\n"
                         "#include \"render/BuiltinLightingModels.h\"\n\nnamespace {\n\n";
    for (const Model& model : models) {
        std::vector<unsigned char> png;
        if (!encode(model.picture, png))
            return 1;
        appendArray(source, model.arrayName, png);
        source += "\n";
    }
    source +=
        "} // namespace\n\nconst BuiltinLightingModel BUILTIN_LIGHTING_MODELS[BUILTIN_LIGHTING_MODEL_COUNT] = {\n";
    for (const Model& model : models)
        source +=
            std::string("    {\"") + model.fileName + "\", " + model.arrayName + ", sizeof " + model.arrayName + "},\n";
    source += "};\n";

    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    bool ok = std::fwrite(source.data(), 1, source.size(), f) == source.size();
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : 1;
}
