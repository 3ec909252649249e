/*
 * Converts between .lpz text and the plain records, using tinyxml2's element tree as the step in
 * between. Reading walks the tree from the root downwards; each element parser fills one record
 * and returns false to abandon the whole read, so a caller sees either complete data or none.
 * Printing builds a new tree from the records and turns it into a string. Nothing is kept between
 * calls. The two directions share their attribute names only by spelling, so a renamed or added
 * attribute has to be changed in both halves.
 */
#include "core/files/LpzXml.h"

#include <cmath>
#include <cstring>

#include <tinyxml2.h>

#include "core/files/FileSupport.h"

namespace lapizor_files {

namespace {

using tinyxml2::XMLElement;

// Attribute readers: absent or not convertible leaves `value` as it is. They return false
// only for a number that converted to nan or inf, which fails the whole read.
class AttributeReader {
public:
    // Only the pointer is kept: the element belongs to its XMLDocument, which must outlive the
    // reader.
    explicit AttributeReader(const XMLElement* element) : element_(element) { }

    // Null when the attribute is absent, which is how parseRender tells an absent material from an
    // empty one.
    const char* text(const char* name) const { return element_->Attribute(name); }

    // True also covers "nothing read", so calls can be chained with || and a caller that must
    // detect absence presets a marker value, as parseTier does with an angle of -1.
    bool readDouble(const char* name, double& value) const
    {
        // Converted into a local first, so a nan or inf never reaches `value`.
        double v = 0;
        if (!parseDouble(text(name), v))
            return true;
        if (!std::isfinite(v))
            return false;
        value = v;
        return true;
    }
    bool readFloat(const char* name, float& value) const
    {
        float v = 0;
        if (!parseFloat(text(name), v))
            return true;
        if (!std::isfinite(v))
            return false;
        value = v;
        return true;
    }
    // The conversion result is dropped: a bad integer cannot fail the read, and any range check is
    // up to the caller, as with gear in parseLpzText.
    void readInt(const char* name, int& value) const { parseInt(text(name), value); }
    void readUnsigned(const char* name, unsigned& value) const { parseUnsigned(text(name), value); }
    // A number is tried first, so "0" is false and "2" is true. The words must match in lower
    // case; other text keeps the default.
    void readBool(const char* name, bool& value) const
    {
        const char* t = text(name);
        if (!t)
            return;
        int number = 0;
        if (parseInt(t, number))
            value = number != 0;
        else if (std::strcmp(t, "true") == 0)
            value = true;
        else if (std::strcmp(t, "false") == 0)
            value = false;
    }
    // The limit counts bytes: with 31, a 40-byte name keeps its first 31. An attribute that is
    // present but empty does replace the default.
    void readText(const char* name, std::string& value, std::size_t maxLength) const
    {
        if (const char* t = text(name))
            value = std::string(t).substr(0, maxLength);
    }

private:
    const XMLElement* element_;
};

// On false the facet may be half filled, so the caller has to drop it. A facet without vertices is
// valid here: addTierElement cuts it in from its normal and the tier's depth.
bool parseFacet(const XMLElement* element, LpzFacet& facet)
{
    AttributeReader in(element);
    if (!in.readDouble("nx", facet.nx) || !in.readDouble("ny", facet.ny) || !in.readDouble("nz", facet.nz) ||
        !in.readDouble("index_angle", facet.indexAngle) || !in.readFloat("frosting", facet.frosting))
        return false;
    for (const XMLElement* v = element->FirstChildElement("vertex"); v; v = v->NextSiblingElement("vertex")) {
        // A coordinate that is absent or does not convert leaves this marker, and the
        // vertex is skipped.
        const double missing = -1000000;
        LpzVertex p {missing, missing, missing};
        AttributeReader vin(v);
        if (!vin.readDouble("x", p.x) || !vin.readDouble("y", p.y) || !vin.readDouble("z", p.z))
            return false;
        // The exact comparison works because the marker is copied, not computed. It comes before
        // the range check so that a missing coordinate costs one vertex and not the whole file; a
        // coordinate written as -1000000 is skipped likewise.
        if (p.x == missing || p.y == missing || p.z == missing)
            continue;
        if (std::fabs(p.x) > kMaxCoordinate || std::fabs(p.y) > kMaxCoordinate || std::fabs(p.z) > kMaxCoordinate)
            return false;
        facet.points.push_back(p);
    }
    return true;
}

bool parseTier(const XMLElement* element, LpzTier& tier)
{
    AttributeReader in(element);
    if (!in.readDouble("angle", tier.angle) || !in.readDouble("depth", tier.depth) ||
        !in.readFloat("frosting", tier.frosting))
        return false;
    // An angle of -1 is the untouched default, so a tier that states -1 is refused like one
    // without an angle. A depth of -1 passes, since addTierElement reads it as "no depth given".
    if (tier.angle == -1 || std::fabs(tier.depth) > kMaxCoordinate)
        return false;
    in.readText("name", tier.name, 31);
    in.readText("instructions", tier.instructions, 255);
    in.readBool("visible", tier.visible);
    in.readBool("guide", tier.guide);
    // Facets keep their file order, which matters because addTierElement cuts in those without
    // points one after another.
    for (const XMLElement* f = element->FirstChildElement("facet"); f; f = f->NextSiblingElement("facet")) {
        LpzFacet facet;
        if (!parseFacet(f, facet))
            return false;
        tier.facets.push_back(std::move(facet));
    }
    return true;
}

bool parseRender(const XMLElement* element, LpzRender& render)
{
    AttributeReader in(element);
    // The flag is kept apart from the text so that applyRender overwrites the design's material
    // only if the file names one, even an empty one.
    if (in.text("material")) {
        render.hasMaterial = true;
        in.readText("material", render.material, 127);
    }
    if (!in.readFloat("refractive_index", render.refractiveIndex) || !in.readFloat("dispersion", render.dispersion) ||
        !in.readFloat("clarity", render.clarity) || !in.readFloat("density", render.density))
        return false;
    in.readText("lighting_model", render.lightingModel, 63);
    // The colour is optional as a whole and by channel: with only "r" given, green and blue stay
    // at 1.
    if (const XMLElement* color = element->FirstChildElement("color")) {
        AttributeReader cin(color);
        if (!cin.readFloat("r", render.color[0]) || !cin.readFloat("g", render.color[1]) ||
            !cin.readFloat("b", render.color[2]))
            return false;
    }
    return true;
}

bool parseInfo(const XMLElement* element, LpzInfo& info)
{
    AttributeReader in(element);
    in.readText("title", info.title, 255);
    in.readText("header1", info.header1, 255);
    in.readText("author", info.author, 63);
    in.readText("date", info.date, 63);
    in.readText("header2", info.header2, 255);
    in.readText("header3", info.header3, 255);
    in.readText("shape", info.shape, 63);
    static const char* const footerNames[4] = {"footer1", "footer2", "footer3", "footer4"};
    for (int i = 0; i < 4; ++i)
        in.readText(footerNames[i], info.footers[i], 255);
    in.readInt("size_min", info.sizeMin);
    in.readInt("size_max", info.sizeMax);
    // Only these two can fail the element; the texts and sizes above are optional and cannot.
    return in.readFloat("ri_min", info.riMin) && in.readFloat("ri_max", info.riMax);
}

} // namespace

bool parseLpzText(const char* text, std::size_t length, LpzFileData& out)
{
    // Owns every element used below. The records copy their strings, so they stay valid after it
    // is destroyed.
    tinyxml2::XMLDocument document;
    if (document.Parse(text, length) != tinyxml2::XML_SUCCESS)
        return false;
    const XMLElement* root = document.FirstChildElement("Lapizor");
    if (!root)
        return false;

    // Filled locally and moved out at the very end, which keeps `out` untouched on each early
    // return.
    LpzFileData data;
    AttributeReader(root).readUnsigned("version", data.version);

    const XMLElement* index = root->FirstChildElement("index");
    if (!index)
        return false;
    AttributeReader indexIn(index);
    indexIn.readInt("gear", data.gear);
    // An absent gear still holds its default of 0 and is refused here. The other index settings
    // are not checked; fillFromLpz clamps them later.
    if (data.gear < kMinGear || data.gear > kMaxGear)
        return false;
    indexIn.readInt("base", data.base);
    indexIn.readInt("symmetry", data.symmetry);
    indexIn.readInt("mirror", data.mirror);

    // Tiers are looked for among the siblings after "index", so one placed before it is not seen.
    // printLpzText therefore has to write the index first.
    for (const XMLElement* t = index->NextSiblingElement("tier"); t; t = t->NextSiblingElement("tier")) {
        LpzTier tier;
        if (!parseTier(t, tier))
            return false;
        data.tiers.push_back(std::move(tier));
    }
    // Unlike tiers, "render" and "info" are found anywhere under the root, and only the first of
    // each is read. Without them the record defaults stand.
    if (const XMLElement* render = root->FirstChildElement("render"))
        if (!parseRender(render, data.render))
            return false;
    if (const XMLElement* info = root->FirstChildElement("info"))
        if (!parseInfo(info, data.info))
            return false;
    out = std::move(data);
    return true;
}

namespace {

// tinyxml2 copies the value and escapes quotes and ampersands when printing, so callers pass raw
// text.
void setText(XMLElement* element, const char* name, const std::string& value)
{
    element->SetAttribute(name, value.c_str());
}
// Numbers are formatted here and not by tinyxml2's numeric overloads, because the promise of
// bit-identical values rests on the digits these helpers write.
void setDouble(XMLElement* element, const char* name, double value) { setText(element, name, formatDouble(value)); }
void setFloat(XMLElement* element, const char* name, float value) { setText(element, name, formatFloat(value)); }
void setInt(XMLElement* element, const char* name, int value) { setText(element, name, formatText("%d", value)); }
void setBool(XMLElement* element, const char* name, bool value) { setText(element, name, value ? "true" : "false"); }

// The tier's own frosting is not written. tierRecord leaves it at -1, and on reading the larger of
// -1 and the facet's value is the facet's value.
void printTier(tinyxml2::XMLDocument& document, XMLElement* root, const LpzTier& tier)
{
    XMLElement* element = root->InsertNewChildElement("tier");
    setDouble(element, "angle", tier.angle);
    setDouble(element, "depth", tier.depth);
    setText(element, "name", tier.name);
    setText(element, "instructions", tier.instructions);
    setBool(element, "visible", tier.visible);
    setBool(element, "guide", tier.guide);
    for (const LpzFacet& facet : tier.facets) {
        XMLElement* f = element->InsertNewChildElement("facet");
        setDouble(f, "nx", facet.nx);
        setDouble(f, "ny", facet.ny);
        setDouble(f, "nz", facet.nz);
        setDouble(f, "index_angle", facet.indexAngle);
        // Zero is the reader's default, so leaving it out loses nothing.
        if (facet.frosting != 0)
            setFloat(f, "frosting", facet.frosting);
        for (const LpzVertex& p : facet.points) {
            XMLElement* v = f->InsertNewChildElement("vertex");
            setDouble(v, "x", p.x);
            setDouble(v, "y", p.y);
            setDouble(v, "z", p.z);
        }
    }
    (void)document;
}

// The title is written even when empty; the other fields appear only when they hold something.
void printInfo(XMLElement* root, const LpzInfo& info)
{
    XMLElement* element = root->InsertNewChildElement("info");
    setText(element, "title", info.title);
    if (!info.header1.empty())
        setText(element, "header1", info.header1);
    // A header1 takes the place of author and date: when it is set, neither is written.
    if (info.header1.empty() && !info.author.empty())
        setText(element, "author", info.author);
    if (info.header1.empty() && !info.date.empty())
        setText(element, "date", info.date);
    if (!info.header2.empty())
        setText(element, "header2", info.header2);
    if (!info.header3.empty())
        setText(element, "header3", info.header3);
    // Equal limits count as no range. A pair of 1.54 and 1.54 is left out and reads back as 0 and
    // 0.
    if (info.riMin != info.riMax) {
        setFloat(element, "ri_min", info.riMin);
        setFloat(element, "ri_max", info.riMax);
    }
    if (info.sizeMin != info.sizeMax) {
        setInt(element, "size_min", info.sizeMin);
        setInt(element, "size_max", info.sizeMax);
    }
    if (!info.shape.empty())
        setText(element, "shape", info.shape);
    static const char* const footerNames[4] = {"footer1", "footer2", "footer3", "footer4"};
    // The name follows the slot, so with only slots 0 and 2 filled, footer1 and footer3 are
    // written and the gap survives.
    for (int i = 0; i < 4; ++i)
        if (!info.footers[i].empty())
            setText(element, footerNames[i], info.footers[i]);
}

} // namespace

std::string printLpzText(const LpzFileData& data)
{
    tinyxml2::XMLDocument document;
    // NewElement only creates the element; it becomes part of the output once InsertEndChild links
    // it.
    XMLElement* root = document.NewElement("Lapizor");
    document.InsertEndChild(root);
    setText(root, "version", formatText("%u", data.version));
    XMLElement* index = root->InsertNewChildElement("index");
    setInt(index, "gear", data.gear);
    setInt(index, "base", data.base);
    setInt(index, "symmetry", data.symmetry);
    setInt(index, "mirror", data.mirror);
    for (const LpzTier& tier : data.tiers)
        printTier(document, root, tier);

    // Written in full whatever hasMaterial says, so a file read back has the flag set.
    XMLElement* render = root->InsertNewChildElement("render");
    setText(render, "material", data.render.material);
    setFloat(render, "refractive_index", data.render.refractiveIndex);
    setFloat(render, "dispersion", data.render.dispersion);
    setFloat(render, "clarity", data.render.clarity);
    setFloat(render, "density", data.render.density);
    setText(render, "lighting_model", data.render.lightingModel);
    XMLElement* color = render->InsertNewChildElement("color");
    setFloat(color, "r", data.render.color[0]);
    setFloat(color, "g", data.render.color[1]);
    setFloat(color, "b", data.render.color[2]);
    printInfo(root, data.info);

    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // CStrSize counts the terminating null: a size of 6 means 5 characters of text. The test keeps
    // a size of 0 from wrapping round to a huge length.
    return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

} // namespace lapizor_files
