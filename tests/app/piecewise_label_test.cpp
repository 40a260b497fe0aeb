#include <QImage>
#include <QLabel>

#include "tests/app/window_fixture.h"

namespace vellumar::testing {
namespace {

using PiecewiseLabelTest = WindowTest;

// The live labels draw their texts from pieces laid out once; what shows must
// be, pixel for pixel, what a plain label of the same font and size shows.
TEST_F(PiecewiseLabelTest, LiveLabelsLookLikePlainLabels) {
    Create();
    struct Case {
        Text label;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {Text::Label_step, "Label_step", "0 Step"},
        {Text::Label_step, "Label_step", "1 Steps"},
        {Text::Label_step, "Label_step", "249 Steps"},
        {Text::Label_step, "Label_step", "1234567890 Steps"},
        {Text::Label_x, "Label_x", "X : 0(0)"},
        {Text::Label_x, "Label_x", "X : 1023(65471)"},
        {Text::Label_y, "Label_y", "Y : 767(65450)"},
        {Text::Label_y, "Label_y", "Y : -41(-2624)"},
        {Text::Label_buttonstate, "Label_buttonstate", "-----"},
        {Text::Label_buttonstate, "Label_buttonstate", "Left Button is Down"},
        {Text::Label_buttonstate, "Label_buttonstate", "Both Left and Right Button"},
    };
    for (const Case& c : cases) {
        form_->SetText(c.label, c.text);
        auto* shown = Find<QLabel>(c.name);
        ASSERT_EQ(shown->text(), QString::fromUtf8(c.text));
        QLabel plain(shown->text(), form_.get());
        plain.setFont(shown->font());
        plain.setGeometry(shown->geometry());
        const QImage expected = plain.grab().toImage();
        const QImage actual = shown->grab().toImage();
        EXPECT_EQ(actual.size(), expected.size()) << c.text;
        EXPECT_TRUE(actual == expected) << c.text;
    }
}

}  // namespace
}  // namespace vellumar::testing
