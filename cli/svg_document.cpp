/*
 * Builds an SVG picture as text: each drawing call appends one element to body_, gradients collect
 * in definitions_, and Finish wraps both in the root element. Numbers go through Number, and
 * strings through XmlEscaped, mostly by way of Attribute, so callers pass plain text. Elements are
 * painted in the order of the calls, since body_ is only appended to. Finish changes nothing, so
 * it can be called again or between two drawing calls.
 */
#include "cli/svg_document.h"

#include <charconv>

#include "cli/utf8_text.h"

namespace vellumar::cli {

namespace {

// Locale-independent, unlike printf: a decimal comma would break the numbers.
std::string Number(double value) {
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1);
    // to_chars writes no terminating null, so result.ptr marks where the text ends.
    std::string text(digits, result.ptr);
    // Whole values lose their decimal: 12.04 is written as "12.0" and becomes "12", while 12.34
    // stays "12.3".
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    // A small negative value such as -0.04 rounds to "-0.0", which the line above cuts to "-0".
    if (text == "-0") text = "0";
    return text;
}

// Starts with a space, so calls can be chained straight after an element's name. The value is
// escaped here and must not come escaped already; the name is written as it is.
std::string Attribute(std::string_view name, std::string_view value) {
    std::string attribute(1, ' ');
    attribute.append(name).append("=\"").append(XmlEscaped(value)).append("\"");
    return attribute;
}

std::string Attribute(std::string_view name, double value) { return Attribute(name, Number(value)); }

// The points as "x,y" pairs parted by spaces: (1, 2.5) and (3, 4) give "1,2.5 3,4". No points give
// an empty string.
std::string Coordinates(const std::vector<SvgPoint>& points) {
    std::string coordinates;
    for (const SvgPoint& point : points) {
        if (!coordinates.empty()) coordinates += ' ';
        coordinates += Number(point.x) + "," + Number(point.y);
    }
    return coordinates;
}

}  // namespace

std::string XmlEscaped(std::string_view text) {
    std::string escaped;
    // Going byte by byte is enough: in valid UTF-8 every byte of a multi-byte character is 0x80 or
    // above, so none is mistaken for one of the special characters.
    for (const char c : ValidUtf8(text)) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&apos;"; break;
            default:
                // char may be signed, and without the cast the bytes from 0x80 up would compare as
                // negative and be dropped. Carriage returns are left out along with the other
                // control characters.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') escaped += c;
        }
    }
    return escaped;
}

SvgDocument::SvgDocument(double width, double height, std::string_view title)
    : width_(width), height_(height), title_(title) {}

void SvgDocument::Rect(double x, double y, double width, double height, std::string_view fill,
                       std::string_view stroke, bool dashed) {
    body_ += "<rect" + Attribute("x", x) + Attribute("y", y) + Attribute("width", width) +
             Attribute("height", height) + Attribute("fill", fill) + Attribute("stroke", stroke);
    if (dashed) body_ += Attribute("stroke-dasharray", "6 4");
    body_ += "/>\n";
}

void SvgDocument::Polyline(const std::vector<SvgPoint>& points, std::string_view colour,
                           double stroke_width) {
    // SVG fills a polyline with black unless told otherwise, hence the explicit "none".
    body_ += "<polyline" + Attribute("points", Coordinates(points)) + Attribute("fill", "none") +
             Attribute("stroke", colour) + Attribute("stroke-width", stroke_width) +
             Attribute("stroke-linejoin", "round") + Attribute("stroke-linecap", "round") + "/>\n";
}

void SvgDocument::Circle(SvgPoint centre, double radius, std::string_view fill, std::string_view stroke) {
    body_ += "<circle" + Attribute("cx", centre.x) + Attribute("cy", centre.y) + Attribute("r", radius) +
             Attribute("fill", fill) + Attribute("stroke", stroke) + Attribute("stroke-width", 1.5) + "/>\n";
}

void SvgDocument::Polygon(const std::vector<SvgPoint>& points, std::string_view fill,
                          std::string_view stroke) {
    body_ += "<polygon" + Attribute("points", Coordinates(points)) + Attribute("fill", fill) +
             Attribute("stroke", stroke) + Attribute("stroke-width", 2) + "/>\n";
}

void SvgDocument::Text(SvgPoint at, std::string_view text, double size, TextAnchor anchor, bool bold) {
    // Indexed by the value of TextAnchor, so the order must match its enumerators.
    const char* anchors[] = {"start", "middle", "end"};
    body_ += "<text" + Attribute("x", at.x) + Attribute("y", at.y) + Attribute("font-size", size) +
             Attribute("text-anchor", anchors[static_cast<int>(anchor)]);
    if (bold) body_ += Attribute("font-weight", "bold");
    body_.append(">").append(XmlEscaped(text)).append("</text>\n");
}

void SvgDocument::HorizontalGradient(std::string_view id, const std::vector<GradientStop>& stops) {
    // Kept apart from body_, so a gradient stands before every shape in the document whenever it
    // was added.
    definitions_ += "<linearGradient" + Attribute("id", id) + Attribute("x1", "0") + Attribute("y1", "0") +
                    Attribute("x2", "1") + Attribute("y2", "0") + ">\n";
    for (const GradientStop& stop : stops) {
        // The offset is a fraction from 0 to 1 written as a percentage: 0.25 gives "25%". The
        // scaling comes before Number rounds, so a tenth of a percent survives.
        definitions_ += "<stop" + Attribute("offset", Number(stop.offset * 100) + "%") +
                        Attribute("stop-color", stop.colour) + "/>\n";
    }
    definitions_ += "</linearGradient>\n";
}

std::string SvgDocument::Finish() const {
    std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"" +
        Attribute("width", width_) + Attribute("height", height_) +
        Attribute("viewBox", "0 0 " + Number(width_) + " " + Number(height_)) +
        Attribute("font-family", "sans-serif") + ">\n";
    document += "<title>" + XmlEscaped(title_) + "</title>\n";
    if (!definitions_.empty()) document += "<defs>\n" + definitions_ + "</defs>\n";
    document += body_;
    document += "</svg>\n";
    return document;
}

}  // namespace vellumar::cli
