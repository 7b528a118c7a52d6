#pragma once

#include <QWidget>

namespace kv {
struct MainState;
struct Services;
class PreviewScreen;
}  // namespace kv

namespace kv::ui {

// The multiviewer's sub-page for the UMD texts of the sixteen windows and the UMD display.
class CClass_16view_umd : public QWidget {
    Q_OBJECT

public:
    CClass_16view_umd(MainState& state, Services& services, PreviewScreen& preview, QWidget* frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MainState& state_;
    Services& services_;
    PreviewScreen& preview_;
};

}  // namespace kv::ui
