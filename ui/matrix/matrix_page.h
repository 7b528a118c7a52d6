#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>

#include "matrix/function_panel.h"
#include "matrix/matrix_keys.h"

class QFrame;

namespace kv {
struct MainState;
struct MatrixPageLayout;
class DeviceSessions;
}  // namespace kv

namespace kv::ui {

// The matrix switcher's page in the main window's page area: INPUT, OUTPUT and
// OUTPUT STATUS rows of eight keys, and the function panel on the right. The
// page's state lives in the window's record and the switcher's routes in its
// session; the page only shows them.
class CClass_matrix_control : public QWidget {
    Q_OBJECT

public:
    CClass_matrix_control(MainState& state, DeviceSessions& sessions, QWidget* parent);

    // Shows the function panel in the panel area, once.
    void show_panel();
    void on_input_click(int key);
    void on_output_click(int key);

    CClass_matrix_child_function* panel() const { return m_panel.data(); }
    // The function panel's read-back as the page opened is still under way.
    bool reading_back() const;
    QRect panel_area() const { return m_panel_area; }
    std::uint8_t panel_index() const { return m_panel_index; }
    MatrixKeys& keys() { return keys_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place_keys(const MatrixPageLayout& layout);

    MainState& state_;
    DeviceSessions& sessions_;
    MatrixKeys keys_;
    QFrame* m_panel_placeholder = nullptr;
    QRect m_panel_area;
    std::uint8_t m_panel_index = 255;
    QPointer<CClass_matrix_child_function> m_panel;
};

}  // namespace kv::ui
