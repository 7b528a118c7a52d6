#include "app/demo_notice.h"

#include <QFont>
#include <QLabel>

#include "app/main_window.h"
#include "support/design_scale.h"

namespace kv::ui {

const char* const kDemoNoticeText = "DEMO  -  SIMULATED DEVICES, NO HARDWARE CONNECTED";

namespace {

// In the title bar, between the skin's CONTROL PANEL at the left and the
// window buttons at the right; clear of every control the window places.
constexpr ControlPlace kDesignPlace{420, 8, 440, 22};
const QColor kNoticeColour(255, 196, 0);

}  // namespace

QLabel* add_demo_notice(CVENTALISDlg& window) {
    const MainState& state = window.state();
    auto* notice = new QLabel(QString::fromLatin1(kDemoNoticeText), &window);
    notice->setObjectName("demo_notice");
    notice->setTextFormat(Qt::PlainText);
    notice->setAlignment(Qt::AlignCenter);
    QFont font = notice->font();
    font.setBold(true);
    notice->setFont(font);
    QPalette palette = notice->palette();
    palette.setColor(QPalette::WindowText, kNoticeColour);
    notice->setPalette(palette);
    // The notice must not take the window's drag or clicks.
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice->setGeometry(scale_design(kDesignPlace.x, state.m_dpi_x),
                        scale_design(kDesignPlace.y, state.m_dpi_y),
                        scale_design(kDesignPlace.width, state.m_dpi_x),
                        scale_design(kDesignPlace.height, state.m_dpi_y));
    notice->show();
    return notice;
}

}  // namespace kv::ui
