/*
 * Builds the matrix page and turns presses on its input and output keys into calls on the matrix
 * rules. The constructor places the keys, measures the panel area and only then creates the
 * function panel, which shares keys_ and starts reading the routes back into the status row.
 * Clicks go to the kv:: functions with the page state, the keys and whether the panel is shown;
 * the page itself decides nothing about routes.
 */
#include "matrix/matrix_page.h"

#include <QFrame>
#include <QPainter>

#include "app/main_state.h"
#include "controls/control_place.h"
#include "controls/key_filter.h"
#include "controls/page_skin.h"
#include "matrix/function_panel.h"
#include "matrix/matrix_layout.h"
#include "matrix/matrix_pictures.h"
#include "matrix/matrix_rules.h"

namespace kv::ui {
namespace {

constexpr std::uint8_t kFunctionPanel = 1;

}  // namespace

CClass_matrix_control::CClass_matrix_control(MainState& state, DeviceSessions& sessions,
                                             QWidget* parent)
    : QWidget(parent), state_(state), sessions_(sessions) {
    setObjectName("matrix_page");
    // A press between the keys is the page's own: it must not drag the window.
    setAttribute(Qt::WA_NoMousePropagation);
    new EnterEscapeFilter(this, " mian  esc  \n");
    const MatrixPageLayout layout = matrix_page_layout(state_.m_dpi_x, state_.m_dpi_y);
    place_keys(layout);

    m_panel_placeholder = new QFrame(this);
    m_panel_placeholder->setObjectName("panel_area");
    set_geometry(m_panel_placeholder, layout.panel_area);
    // The panel covers the placeholder exactly.
    m_panel_area = m_panel_placeholder->geometry();

    // Comes after place_keys() and the measuring of m_panel_area: the panel takes its geometry
    // from that area and its read-back draws on the status keys.
    show_panel();
    // The page state is held by reference and may carry an input from before this page was made,
    // so the choice is reset here.
    state_.matrix_page.m_matrix_input = 0;
}

void CClass_matrix_control::place_keys(const MatrixPageLayout& layout) {
    // The keys member is a reference, so storing through a Row fills the arrays in keys_ directly,
    // not a copy.
    struct Row {
        const char* name;
        std::array<QPointer<BitmapButton>, 8>& keys;
        const std::array<ControlPlace, 8>& places;
    };
    const Row rows[] = {{"input_key_%1", keys_.inputs, layout.input_keys},
                        {"output_key_%1", keys_.outputs, layout.output_keys},
                        {"status_key_%1", keys_.statuses, layout.status_keys}};
    for (const Row& row : rows) {
        for (int k = 1; k <= 8; ++k) {
            // Keys are numbered 1 to 8 and stored from 0, so key 3 sits in slot 2 and shows digit
            // 3.
            const auto i = static_cast<std::size_t>(k - 1);
            BitmapButton* key = attach_bitmap_button(this, QString(row.name).arg(k), QString());
            set_geometry(key, row.places[i]);
            set_up_picture_button(key, digit_key_picture(k, false));
            row.keys[i] = key;
        }
    }
    for (int k = 1; k <= 8; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        // Tab passes over the status keys: they only show routes.
        keys_.statuses[i]->setFocusPolicy(Qt::NoFocus);
        // k is captured by value, because the handler runs long after the loop variable is gone.
        connect(keys_.inputs[i], &QAbstractButton::clicked, this, [this, k] { on_input_click(k); });
        connect(keys_.outputs[i], &QAbstractButton::clicked, this,
                [this, k] { on_output_click(k); });
        // The status keys only show routes; a click on one does nothing.
    }
}

void CClass_matrix_control::show_panel() {
    // m_panel_index starts at 255, so the first call passes and creates the panel; later calls
    // find 1 and return, which prevents a second panel and a second read-back.
    if (m_panel_index == kFunctionPanel) {
        return;
    }
    // The panel's set-up reads the switcher's routes back into the status row.
    m_panel = new CClass_matrix_child_function(state_, sessions_, keys_, this);
    m_panel->setGeometry(m_panel_area);
    m_panel->show();
    m_panel_index = kFunctionPanel;
}

bool CClass_matrix_control::reading_back() const {
    // m_panel is a QPointer and turns null if the panel is destroyed, in which case nothing is
    // being read.
    return m_panel && m_panel->reading_back();
}

void CClass_matrix_control::on_input_click(int key) {
    // The last argument tells the rules whether the function panel is there; it is true once
    // show_panel() has run.
    kv::on_input_click(state_.matrix_page, keys_, key, m_panel_index == kFunctionPanel);
}

void CClass_matrix_control::on_output_click(int key) {
    kv::on_output_click(state_.matrix_page, keys_, key, m_panel_index == kFunctionPanel);
}

void CClass_matrix_control::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_skin_background(painter, rect(), kMatrixPageBackground);
}

}  // namespace kv::ui
