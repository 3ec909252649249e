#pragma once
// The design document and the records it is made of.
//
// A design is a stone described twice: as an ordered list of tiers, each a ring of flat facets cut
// at one angle, whose polygons come from cutting a blank by every facet plane in turn, and as a
// 32-bit triangle mesh of the visible tiers that the tracer, the drawing and the measurements use.
// Coordinates are model units with the stone's axis along z, crown toward +z; angles in degrees.
// Every design owns a scratch design on which previews and rebuilds are computed before they are
// copied back with Design::copyFrom.
//
// Locking: Design::lock guards everything in a design. Operations that take it themselves say so;
// all others expect the caller to hold it or to own the design alone. Where a design and its
// scratch are both locked, the design's lock is taken first.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/model/Mutex.h"
#include "core/model/Vec3.h"

enum FacetMark : int32_t {
    FACET_MARK_NONE = 0,
    FACET_MARK_NEW = 1,      // the facet at the cut calculator's current index in a preview
    FACET_MARK_SELECTED = 2, // the facet selected in the design view
};

// Bit 0 of CutPlane::flags: the new facet gets FACET_MARK_NEW.
constexpr uint8_t CUT_MARK_NEW = 1;

// One flat face of the stone.
struct Facet {
    Vec3d normal;              // unit outward normal
    std::vector<Vec3d> points; // polygon ordered around the normal; may be empty (guide tiers)
    double indexAngle = 0;     // degrees, normally in [0, 360)
    float frosting = 0;        // 0 polished .. 1; 0 or less means not frosted
    int32_t mark = FACET_MARK_NONE;
};

// One ring of facets cut at one angle.
struct Tier {
    int32_t id = 0;              // 1-based place in the list; -1 while a rebuild makes it
    uint8_t visible = 1;         // hidden tiers are neither cut, meshed nor drawn
    uint8_t guide = 0;           // preform tier: keeps its facets even when a cut removes all points
    double angle = 0;            // from +z: 0 table, < 89.99 crown, 90 girdle, > 90 pavilion, 180 flat bottom
    double depth = 0;            // distance of the tier's planes from the origin (n·p = d)
    char name[32] = {};          // at most 31 characters
    char instructions[256] = {}; // the cutter's note, at most 255 characters
    std::vector<Facet> facets;   // sorted by compareFacetsByIndex

    Tier() = default;
    Tier(const Tier& other);
    Tier& operator=(const Tier& other) { return assign(other); }
    Tier& assign(const Tier& other);

    // Same angle and depth within 1e-4, same facet count and exactly the same index angles.
    bool matches(const Tier& other) const;
    // depth = normal·p0 of the first facet when it has a point; otherwise unchanged.
    void updateDepth();
    void setName(const char* text);
    void setInstructions(const char* text);
};

// A cut waiting to be previewed: a·x + b·y + c·z + d ≥ 0 stays in the stone.
struct CutPlane {
    double a = 0, b = 0, c = 0; // the new facet's outward normal, negated
    double d = 0;               // the new facet's depth
    uint8_t flags = 0;          // CUT_MARK_NEW
};

// One 32-bit triangle of the mesh.
struct MeshTriangle {
    Vec3f vertex0, vertex1, vertex2; // facet fan order: first point, point k, point k + 1
    Vec3f normal;                    // the facet's unit normal
    Vec3f centroid;                  // vertex sum × 0.33333f
    float planeOffset = 0;           // −(normal · vertex0)
    float radiusSquared = 0;         // largest squared vertex distance from the centroid
    float frosting = 0;
    uint32_t octantMask = 0; // rotated copies only: octant boxes of [−2, 2]³ an edge overlaps
    uint8_t tableFlag = 0;   // normal.z > 0.999f
};

// The design's texts and ranges; copied and cleared as one block.
struct DesignInfo {
    char author[64];
    char date[64];
    char title[257];
    char header1[257];
    char header2[257];
    char header3[257];
    float riMin;
    float riMax;
    int32_t sizeMin; // millimetres
    int32_t sizeMax;
    char footer1[257];
    char footer2[257];
    char footer3[257];
    char footer4[257];
    char shape[64];

    void clear();
};

// The render values a design file carries.
struct DesignRenderInfo {
    float refractiveIndex = 1.54f;
    float dispersion = 0;
    float clarity = 100; // percent
    float density = 1;
    char lightingModel[64] = "Random";
    char material[128] = {};
    float color[3] = {1, 1, 1};

    // Every value back to its default except the material name.
    void resetKeepingMaterial();
};

// Measurements of the stone (W is the smaller of the x and y extents).
struct DesignMetrics {
    double width = 0;
    double lOverW = 0, tOverW = 0, uOverW = 0, pOverW = 0, cOverW = 0, hOverW = 0, girdleOverW = 0;
    double volumeOverW3 = 0;
    uint32_t girdleTierCount = 0, pavilionTierCount = 0, crownTierCount = 0;
    int32_t girdleFacetCount = 0, pavilionFacetCount = 0, crownFacetCount = 0;
    uint8_t hasTable = 0;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    double tableMinX = 0, tableMaxX = 0, tableMinY = 0, tableMaxY = 0;
    double crownMinZ = 0, crownMaxZ = 0, pavilionMinZ = 0, pavilionMaxZ = 0;
};

// An OpenGL client-array set for preview triangles, allocated once for its capacity; filling
// stops at capacity − 1 triangles so a live preview never allocates.
struct PreviewBuffer {
    std::unique_ptr<float[]> vertices;  // 9 floats per triangle
    std::unique_ptr<float[]> normals;   // 9 per triangle, the face normal three times
    std::unique_ptr<float[]> texCoords; // 6 per triangle
    int32_t capacity = 0;               // triangles
    int32_t count = 0;                  // triangles filled

    void allocate(int32_t triangles);
};

// Centre of the white patch of the UI atlas: every mesh texture coordinate points here so that
// textured and untextured drawing look alike.
constexpr float MESH_TEXCOORD_S = 15.0f / 512.0f;
constexpr float MESH_TEXCOORD_T = 30.0f / 512.0f;

constexpr int32_t OUTLINE_SCRATCH_POINTS = 6144;
constexpr int32_t MARKED_PREVIEW_CAPACITY = 64;
constexpr int32_t PREVIEW_CAPACITY = 2048;

struct DesignEditContext;

// Which tier a commit files its new facets into. NEAR_TIER: a tier at the same angle and depth
// within 0.001, the closeness of a cutter's hand on the mast. SAME_PLANE: only a tier on the same
// plane (angle and stored depth within 1e-8), for the lines of a design file, which are exact.
enum class CommitMatch { NEAR_TIER, SAME_PLANE };

struct Design {
    std::vector<Tier> tiers;           // cutting order (after naming: pavilion side first)
    std::vector<CutPlane> pendingCuts; // applied by previewCuts
    float maxSquaredRadius = 0;        // largest squared mesh-vertex distance from the origin
    int32_t gear = 96;                 // teeth of the index gear
    DesignInfo info;
    int32_t base = 0;            // index settings a file carries: start index,
    int32_t symmetry = 8;        //   symmetry
    int32_t mirror = 0;          //   and mirror offset in teeth
    uint8_t mirrorSymmetric = 0; // a GemCad file says the design has mirror-image symmetry
    DesignRenderInfo renderInfo;
    std::vector<MeshTriangle> mesh;             // triangles of the visible tiers
    std::vector<MeshTriangle> previewTriangles; // the preview's new facets (on a scratch)
    std::vector<Facet> newFacets;               // facets made by a preview, not yet in a tier
    double pavilionRatio = 1;                   // tangent-ratio state
    double pavilionTopZ = 0;
    double crownRatio = 1;
    double crownBaseZ = 0;
    std::vector<Vec3d> crownPoints;          // distinct crown vertices
    std::vector<Vec3d> pavilionPoints;       // distinct pavilion vertices
    std::unique_ptr<float[]> meshVertices;   // 9 floats per mesh triangle; null until buildMesh
    std::unique_ptr<float[]> meshNormals;    // 9 per triangle
    std::unique_ptr<float[]> meshTexCoords;  // 6 per triangle
    std::unique_ptr<float[]> outlineScratch; // OUTLINE_SCRATCH_POINTS × 3 floats, zeroed
    PreviewBuffer markedPreviewBuffer;       // new facets marked FACET_MARK_NEW
    PreviewBuffer previewBuffer;             // the other new facets
    DesignMetrics metrics;
    int32_t mirrorSymmetryCount = 0;
    int32_t rotationSymmetryCount = 0;
    int32_t girdleSymmetryCount = 0;
    std::unique_ptr<Design> scratch; // made on first use
    Mutex lock;
    uint8_t loaded = 0;    // set when a reader or a blank reset has finished
    uint8_t isScratch = 0; // computeMetrics then also counts the new facets
    char name[256] = {};   // the file title of its path

    explicit Design(bool isScratch = false);
    // A fresh design (not a scratch) filled by copyFrom.
    Design(const Design& other);
    Design& operator=(const Design&) = delete;
    ~Design();

    // Copies gear, tiers, maxSquaredRadius, mesh triangles, metrics, info and name, then frees the
    // mesh arrays (buildMesh must run before drawing). Nothing else is copied. Copying a design
    // onto itself changes nothing but the mesh arrays.
    void copyFrom(const Design& source);

    // The scratch design, made (and flagged as a scratch) on first use.
    Design& getScratch();

    void freeMeshArrays();
    void setName(const char* text);

    // Tier helpers.
    void renumberTiers();
    Facet* findSelectedFacet();
    void clearFacetMarks();

    // ---- Cut engine, mesh, metrics, naming, preview, picking (core/geometry) ----
    // Implemented in core/geometry; link lapizor_geometry to use them.

    // Plane-cut rebuilds (core/geometry/Rebuild.cpp). Both run on the scratch and copy it back.
    // Puts a facet into the first visible tier at this angle and depth, or a new one; a facet on
    // the plane of one the tier already holds replaces it. Returns the receiving tier.
    Tier& addFacetToTier(const Facet& facet, double tierAngleDeg, double depth);
    // Cuts a cube blank with every facet plane at its tier's depth. Caller holds the lock.
    void rebuildFromCuts(bool normalise);
    void rebuildFromCutsLocked(bool normalise);
    // Cuts a cube blank with every facet's own plane (or, snapped, the tier angle at the nearest
    // tooth); always centres, normalises and names the tiers. Caller holds the lock.
    void rebuildFromFacets(bool snapToGear);
    // Merges facet vertices within 1e-4 of each other, then drops repeated points of polygons.
    void weldVertices();
    // Facet normals, index angles and tier angles recomputed from the polygons.
    void recomputeNormals();
    // Whether every facet edge is shared by at least two facets.
    bool isClosed() const;
    bool isClosedLocked();

    // Blanks (core/geometry/Blanks.cpp); both take the lock and end with a preview.
    void resetToCube(double halfSize);
    // A block scaled so that its largest half extent is 1.
    void resetToBlock(double halfX, double halfY, double halfZ);

    // Mesh, normalisation, metrics, symmetry, naming (core/geometry/Mesh.cpp, Metrics.cpp,
    // Symmetry.cpp, TierNaming.cpp). Caller holds the lock.
    void buildMesh();
    void normalizeScale();
    void centreVertically();
    void computeMetrics();
    void countSymmetry();
    void nameAndOrderTiers();
    // The finishing sequence of a stone the planes have just cut (core/geometry/Rebuild.cpp):
    // welds the vertices; with normalise, centres vertically and scales to unit size; builds
    // the mesh and measures it. Caller holds the lock.
    void finishRebuild(bool normalise);
    // The same without welding, always normalised: for a moved or stretched stone and a design
    // that was read. Caller holds the lock.
    void normaliseAndMeasure();
    // Empties the preview: no new facets, no preview triangles left to trace or draw
    // (core/model/Design.cpp). Caller holds the lock.
    void clearPreview();

    // Cut preview and commit (core/geometry/Preview.cpp); both take the lock. `edit` carries the
    // tier being re-cut, when there is one (null: none).
    // Returns the scratch when requestRender is set and a render panel is installed
    // (`RenderRequestSeam`).
    Design* previewCuts(bool requestRender, bool buildBuffers, const DesignEditContext* edit = nullptr);
    // A tier the commit makes takes the depth of the pending plane that cut its first facet (the
    // polygon's first point may be an older vertex accepted within the section tolerance).
    void commitPreviewFacets(bool normalise, bool buildMesh, const DesignEditContext* edit = nullptr,
                             CommitMatch match = CommitMatch::NEAR_TIER);

    // The mesh (and, on a scratch, the preview triangles) turned by b about y and then by a about
    // x (radians), with octant masks. Takes the lock.
    void rotatedTriangles(float a, float b, std::vector<MeshTriangle>& out);

    // Picking (core/geometry/Picking.cpp); no lock taken.
    // The facet of a visible tier first hit in front of the origin.
    bool pickFacet(const Vec3f& origin, const Vec3f& direction, int& tierIndex, int& facetIndex) const;
    // Distinct vertices of crown (angle < 89.5) and pavilion (> 90.5) facets, first appearance first.
    void collectCrownPavilionPoints(std::vector<Vec3d>& crown, std::vector<Vec3d>& pavilion) const;

    // ---- Design transforms (core/geometry/Transforms.cpp) ----
    // Girdle and tangent tools: preconditions. Both make the scratch when missing and collect
    // crownPoints and pavilionPoints, which stay as they are for the whole drag.
    bool hasContinuousGirdle();
    bool prepareTangentScale();
    // The preview protocol under this design's lock: CANCEL (scratch := design) and APPLY
    // (centre, normalise, measure the scratch, then design := scratch).
    void beginPreview();
    void applyPreview();
    // Live previews, recomputed on the scratch from this design under its lock.
    void previewGirdleThickness(double ratio);
    void previewTangentRatios(double pavilionScale, double crownScale);
    // The rotation step alone, in teeth of this design's gear: no copy, no rebuild.
    void rotateCrownPavilion(double crownTeeth, double pavilionTeeth);
    // One-shot edits; the caller holds the lock.
    void flipUpsideDown();
    void reverseIndexOrder();

    // ---- OpenGL drawing (core/draw; UI thread, GL context current) ----
    // They draw with the caller's matrices, colour, lighting and blending. Outside them the
    // vertex and texture-coordinate client arrays are enabled and the normal array disabled;
    // each leaves that state as it found it and points every array it leaves enabled at data
    // that lives through its own draw call.
    // Facet outlines of the visible tiers (takes the lock).
    void drawOutlines();
    // The solid mesh; nothing until buildMesh has made the mesh arrays (takes the lock).
    void drawMesh();
    // One visible tier's facets as flat triangles, the facet marked FACET_MARK_SELECTED in
    // selectedColour (RGBA 0..1). The caller holds the lock or owns the design.
    void drawTierFlat(int tierIndex, const float colour[4], const float selectedColour[4]);
    // Frosted facets of every tier (hidden ones too) with the skin's frost texture; turns
    // GL_TEXTURE_2D on for itself and off afterwards, then binds the UI atlas again. The caller
    // holds the lock or owns the design.
    void drawFrostedFacets();
    // The preview buffers: new facets at the current index, and the other new facets (take the lock).
    void drawMarkedPreviewFacets();
    void drawPreviewFacets();
    // Outlines of the preview's new facets (takes the lock).
    void drawPreviewOutlines();
};

// The screens' side of a tier re-cut, handed to previewCuts and commitPreviewFacets: the index of
// the tier being re-cut (−1 none) and the copy of the design taken when the edit began (may be
// null). A re-cut tier keeps its place, its note and its frosted facets.
struct DesignEditContext {
    int editedTierIndex = -1;
    const Design* tierEditBackup = nullptr;
};

// |normal·p0| of the first facet (in list order) with a point; the stored depth when none has one.
double tierDepth(const Tier& tier);

// Tier::updateDepth, then append a copy.
void appendTier(std::vector<Tier>& tiers, const Tier& tier);

// Holds a design's lock and then its scratch's (the design's first, as every thread takes them;
// the scratch is made when there is none yet), released in reverse when the scope ends, by an
// exception as much as by a return.
class DesignAndScratchGuard {
public:
    explicit DesignAndScratchGuard(Design& design)
        : design_(design), designGuard_(design.lock), scratch_(design.getScratch()), scratchGuard_(scratch_.lock)
    {
    }
    DesignAndScratchGuard(const DesignAndScratchGuard&) = delete;
    DesignAndScratchGuard& operator=(const DesignAndScratchGuard&) = delete;

    Design& design() const { return design_; }
    Design& scratch() const { return scratch_; }

private:
    Design& design_;
    MutexGuard designGuard_;
    Design& scratch_;
    MutexGuard scratchGuard_;
};

// The user's design; created by the main screen before any other view. Never replaced, only
// refilled, so other threads may keep the pointer (they read it under its lock).
extern Design* currentDesign;
