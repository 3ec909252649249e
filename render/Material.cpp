/*
 * Turns the XML text of a material library into Material values and back. Reading lays the
 * attributes that convert over the struct's defaults, so a bad value costs one field and not the
 * whole material. Writing replaces non-finite numbers, escapes names and rounds, so a value can
 * come back slightly different from the one written. No state is kept between calls.
 */
#include "render/Material.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/model/NumberText.h"
#include "core/model/StringUtil.h"

const char* const FROM_FILE_MATERIAL_NAME = "(from file)";

namespace {

// A float attribute, or the default when it is absent, does not convert or is not finite.
float floatAttribute(const tinyxml2::XMLElement* element, const char* name, float fallback)
{
    float value = 0;
    if (!parseFloat(element->Attribute(name), value) || !std::isfinite(value))
        return fallback;
    return value;
}

// "#RRGGBB" into R, G, B; anything else (not 7 characters, no '#', a non-hexadecimal digit)
// leaves the colour as it is.
void readColor(const char* text, float* color)
{
    if (!text || std::strlen(text) != 7 || text[0] != '#')
        return;
    // The channels are gathered here and copied only after all three decode, so "#12G456" changes
    // nothing, not even red.
    float channels[3];
    for (int c = 0; c < 3; ++c) {
        // Channel c takes characters 1 + 2c and 2 + 2c: in "#D7F2DB" red is D7, 13 * 16 + 7 = 215,
        // which becomes about 0.843.
        const int high = hexDigitValue(text[1 + 2 * c]), low = hexDigitValue(text[2 + 2 * c]);
        if (high < 0 || low < 0)
            return;
        channels[c] = std::clamp((high * 16 + low) * 0.003921569f, 0.0f, 1.0f);
    }
    std::copy(channels, channels + 3, color);
}

// Starts from a default Material and passes each number's default as the fallback of its own
// field. The fourth colour component stays 1, as the text holds no alpha.
Material readMaterial(const tinyxml2::XMLElement* element)
{
    Material material;
    // A missing name keeps "Unnamed", while an empty one is taken as it is. The cut counts bytes,
    // not characters.
    if (const char* name = element->Attribute("name"))
        material.name = std::string(name).substr(0, MATERIAL_NAME_LIMIT);
    material.refractiveIndex = floatAttribute(element, "ri", material.refractiveIndex);
    material.dispersion = floatAttribute(element, "dispersion", material.dispersion);
    material.clarity = floatAttribute(element, "clarity", material.clarity);
    material.density = floatAttribute(element, "density", material.density);
    readColor(element->Attribute("color"), material.color);
    return material;
}

// The text of an attribute value in double quotes: markup characters and the blanks that an
// XML reader would turn into spaces are written as references.
std::string escapedAttribute(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
    return out;
}

// Needed ahead of std::clamp: NaN passes through a clamp unchanged, and converting it to an
// integer is undefined.
float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// A colour channel as a byte: × 255, truncated, held to 0..255 (a non-finite channel is white).
int colorByte(float channel)
{
    // The factor in readColor lies just above 1/255, so truncation returns a byte that was read
    // from a file unchanged: 128 is read as about 0.50196 and written as 128. A channel of 0.5
    // gives 127.5 and so 127.
    const float scaled = finiteOr(channel, 1.0f) * 255.0f;
    return static_cast<int>(std::clamp(scaled, 0.0f, 255.0f));
}

} // namespace

// Each failing check comes before the first write to the outputs, so a caller can try again with
// the same vector. A root without materials is a success that appends nothing, while empty text is
// a parse error.
bool parseMaterialsText(const char* text, size_t length, std::vector<Material>& out, unsigned& version)
{
    tinyxml2::XMLDocument document;
    if (!text || document.Parse(text, length) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement("Lapizor_materials");
    if (!root)
        return false;
    unsigned fileVersion = 0;
    parseUnsigned(root->Attribute("version"), fileVersion);
    // The first "material" and every element after it, whatever its name.
    for (const tinyxml2::XMLElement* element = root->FirstChildElement("material"); element;
         element = element->NextSiblingElement())
        out.push_back(readMaterial(element));
    version = fileVersion;
    return true;
}

std::string materialsFileText(const std::vector<Material>& materials)
{
    std::string text = "<Lapizor_materials>\n";
    for (const Material& m : materials) {
        if (m.name == FROM_FILE_MATERIAL_NAME)
            continue;
        // The cast to int below is defined just for values that fit an int, hence the bounds. A
        // clarity of 87.9 is written as 87, a non-finite one as 100.
        const float clarity = std::clamp(finiteOr(m.clarity, 100.0f), -1e9f, 1e9f);
        // The name is cut before it is escaped, so the limit counts the name's own bytes and
        // cannot split a reference in two. An ri of 1.546 is written as 1.55.
        text += formatText("<material name=\"%s\" ri=\"%.02f\" dispersion=\"%.03f\" color=\"#%02X%02X%02X\" "
                           "clarity=\"%d\" density=\"%.02f\"/>\n",
                           escapedAttribute(m.name.substr(0, MATERIAL_NAME_LIMIT)).c_str(),
                           double(finiteOr(m.refractiveIndex, 1.4f)), double(finiteOr(m.dispersion, 0.0f)),
                           colorByte(m.color[0]), colorByte(m.color[1]), colorByte(m.color[2]),
                           static_cast<int>(clarity), double(finiteOr(m.density, 1.0f)));
    }
    text += "</Lapizor_materials>\n";
    return text;
}

// MaterialLibrary writes this text to disk and reads it back through parseMaterialsText, so it has
// to stay valid for that parser. Its "Quartz" entry is the one resetMaterialIndex finds when there
// is no "Default".
const char* builtinMaterialsText()
{
    // The xml delimiter is needed: names that end in a parenthesis put a closing parenthesis and a
    // quote side by side, which would end a plain raw string.
    return R"xml(<Lapizor_materials>
  <material name="Fluorite" ri="1.43" dispersion="0.000" color="#D7F2DB" clarity="85" density="1"/>
  <material name="Opal" ri="1.45" dispersion="0.000" color="#FFFEF6" clarity="80" density="1"/>
  <material name="Quartz" ri="1.54" dispersion="0.000" color="#FFFFFF" clarity="100" density="1"/>
  <material name="Amethyst (Quartz)" ri="1.54" dispersion="0.000" color="#CAAEDD" clarity="100" density="1"/>
  <material name="Citrine (Quartz)" ri="1.54" dispersion="0.000" color="#FFEA64" clarity="100" density="1"/>
  <material name="Smokey (Quartz)" ri="1.54" dispersion="0.000" color="#E6E2D6" clarity="100" density="2.6"/>
  <material name="Emerald (Beryl)" ri="1.58" dispersion="0.000" color="#2EAB85" clarity="80" density="1"/>
  <material name="Aquamarine (Beryl)" ri="1.58" dispersion="0.000" color="#EBFFFF" clarity="100" density="1"/>
  <material name="Topaz" ri="1.61" dispersion="0.000" color="#F3F7FF" clarity="100" density="1"/>
  <material name="Tourmaline" ri="1.62" dispersion="0.000" color="#F1C0DC" clarity="97" density="1.4"/>
  <material name="Dioptase" ri="1.65" dispersion="0.036" color="#00D0C6" clarity="80" density="1"/>
  <material name="Peridot" ri="1.65" dispersion="0.000" color="#DFF598" clarity="95" density="1"/>
  <material name="Tanzanite" ri="1.69" dispersion="0.030" color="#D5D1FF" clarity="100" density="2.00"/>
  <material name="Spinel" ri="1.72" dispersion="0.000" color="#FFE1ED" clarity="100" density="1"/>
  <material name="Pyrope (Garnet)" ri="1.74" dispersion="0.000" color="#B30000" clarity="100" density="2.00"/>
  <material name="Tsavorite (Garnet)" ri="1.74" dispersion="0.000" color="#B3F0A8" clarity="100" density="1"/>
  <material name="Hessonite (Garnet)" ri="1.74" dispersion="0.000" color="#FFDA72" clarity="100" density="1"/>
  <material name="Rhodolite (Garnet)" ri="1.76" dispersion="0.000" color="#B30071" clarity="95" density="1"/>
  <material name="Spessartine (Garnet)" ri="1.80" dispersion="0.000" color="#FFB069" clarity="100" density="1"/>
  <material name="Demantoid (Garnet)" ri="1.88" dispersion="0.000" color="#DCFFC2" clarity="100" density="1"/>
  <material name="Sapphire (Corundum)" ri="1.76" dispersion="0.000" color="#4558E5" clarity="100" density="1.40"/>
  <material name="Ruby (Corundum)" ri="1.76" dispersion="0.000" color="#DD155E" clarity="100" density="1.4"/>
  <material name="Zircon" ri="1.81" dispersion="0.000" color="#92F1FF" clarity="100" density="1"/>
  <material name="Cubic Zirconia (CZ)" ri="2.15" dispersion="0.060" color="#FFFFFF" clarity="100" density="1"/>
  <material name="Diamond" ri="2.42" dispersion="0.044" color="#FFFFFF" clarity="100" density="1"/>
  <material name="Moissanite" ri="2.65" dispersion="0.104" color="#FFFFF8" clarity="100" density="1"/>
  <material name="Rutile" ri="2.85" dispersion="0.280" color="#FFFFFF" clarity="100" density="1"/>
</Lapizor_materials>
)xml";
}
