#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellumar::cli {

// text for XML character data and attribute values: valid UTF-8, the five
// special characters as entities, and the control characters XML 1.0 does
// not allow left out.
std::string XmlEscaped(std::string_view text);

struct SvgPoint {
    double x = 0;
    double y = 0;
};

struct GradientStop {
    double offset = 0;
    std::string colour;
};

enum class TextAnchor { Start, Middle, End };

// A standalone SVG picture built element by element, in drawing order, with
// coordinates written to a tenth of a unit.
class SvgDocument {
public:
    SvgDocument(double width, double height, std::string_view title);

    void Rect(double x, double y, double width, double height, std::string_view fill, std::string_view stroke,
              bool dashed = false);
    void Polyline(const std::vector<SvgPoint>& points, std::string_view colour, double stroke_width);
    void Circle(SvgPoint centre, double radius, std::string_view fill, std::string_view stroke);
    // A closed shape through the points.
    void Polygon(const std::vector<SvgPoint>& points, std::string_view fill, std::string_view stroke);
    void Text(SvgPoint at, std::string_view text, double size, TextAnchor anchor = TextAnchor::Start,
              bool bold = false);
    // A left-to-right gradient that a later Rect fills with as "url(#id)".
    void HorizontalGradient(std::string_view id, const std::vector<GradientStop>& stops);

    // The whole document, XML declaration to closing tag.
    std::string Finish() const;

private:
    double width_;
    double height_;
    std::string title_;
    std::string definitions_;
    std::string body_;
};

}  // namespace vellumar::cli
