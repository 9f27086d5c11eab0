// The side pane on Qt: a widget that shows the picture the core drew (software, QPainter on a
// QImage) and turns its input into the pane's messages.
#include "platform/key_translation.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_support.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace vantor {

SidePane::SidePane(QtPlatform &platform, QWidget *parent) : QWidget(parent), platform_(platform) {
    setObjectName("sidePane");
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SidePane::Present(const QImage &image) {
    image_ = image;
    if (!painting_)
        update();
}

bool SidePane::event(QEvent *event) {
    // Tab is a key of the pane, not a focus move.
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QWidget::event(event);
}

void SidePane::paintEvent(QPaintEvent *) {
    if (PaneProc proc = platform_.PaneProcedure()) {
        painting_ = true;
        proc(WM_PAINT, 0, 0);
        painting_ = false;
    }
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!image_.isNull())
        p.drawImage(0, 0, image_);
}

void SidePane::resizeEvent(QResizeEvent *) {
    if (PaneProc proc = platform_.PaneProcedure())
        proc(WM_SIZE, 0, MakeLParam(width(), height()));
}

void SidePane::keyPressEvent(QKeyEvent *event) {
    event->accept();
    platform_.NoteModifiers(event->modifiers());
    if (event->modifiers() & Qt::AltModifier)
        return;
    int vk = VirtualKeyFor(*event);
    if (vk == 0)
        return;
    DeliverPaneKeyPress(platform_.Proc(), platform_.PaneProcedure(), vk,
                        event->modifiers() & Qt::ShiftModifier,
                        event->modifiers() & Qt::ControlModifier);
}

void SidePane::SendMouse(unsigned message, QMouseEvent *event) {
    PaneProc proc = platform_.PaneProcedure();
    if (!proc)
        return;
    platform_.NoteModifiers(event->modifiers());
    const WPARAM keys = MouseKeys(*event);
    const QPoint at = event->position().toPoint();
    proc(message, keys, MakeLParam(at.x(), at.y()));
}

void SidePane::mousePressEvent(QMouseEvent *event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        SendMouse(WM_LBUTTONDOWN, event);
    else if (event->button() == Qt::RightButton)
        SendMouse(WM_RBUTTONDOWN, event);
}

void SidePane::mouseMoveEvent(QMouseEvent *event) { SendMouse(WM_MOUSEMOVE, event); }

void SidePane::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        SendMouse(WM_LBUTTONUP, event);
    else if (event->button() == Qt::RightButton)
        SendMouse(WM_RBUTTONUP, event);
}

void SidePane::wheelEvent(QWheelEvent *event) {
    event->accept();
    PaneProc proc = platform_.PaneProcedure();
    int turn = event->angleDelta().y();
    if (!proc || turn == 0)
        return;
    const QPoint at = event->position().toPoint();
    proc(WM_MOUSEWHEEL, MakeWParam(0, turn), MakeLParam(at.x(), at.y()));
}

void SidePane::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::MenuBarFocusReason)
        return;
    if (PaneProc proc = platform_.PaneProcedure())
        proc(WM_SETFOCUS, 0, 0);
}

void SidePane::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::MenuBarFocusReason)
        return;
    if (PaneProc proc = platform_.PaneProcedure())
        proc(WM_KILLFOCUS, 0, 0);
}

// ---- the platform's side of it --------------------------------------------------------------

void QtPlatform::ShowSidePane(PaneProc proc, int width) {
    if (!window_)
        return;
    bool hadFocus = window_->Pane()->hasFocus();
    paneProc_ = proc;
    window_->ShowPane(proc != nullptr, width);
    if (!proc && hadFocus)
        window_->View()->setFocus();
    if (proc)
        window_->Pane()->update();
}

bool QtPlatform::SidePaneShown() const {
    return window_ && paneProc_ && window_->Pane()->isVisible();
}

Rect QtPlatform::SidePaneRect() const {
    if (!window_ || !paneProc_)
        return {};
    return {0, 0, window_->Pane()->width(), window_->Pane()->height()};
}

void QtPlatform::InvalidateSidePane() {
    if (window_ && paneProc_)
        window_->Pane()->update();
}

void QtPlatform::PresentSidePane(DrawingSurface &picture) {
    if (window_ && paneProc_)
        window_->Pane()->Present(ImageOfSurface(picture));
}

bool QtPlatform::SidePaneHasFocus() const {
    return window_ && paneProc_ && window_->Pane()->hasFocus();
}

void QtPlatform::FocusSidePane(bool pane) {
    if (!window_)
        return;
    if (pane && paneProc_)
        window_->Pane()->setFocus(Qt::OtherFocusReason);
    else
        window_->View()->setFocus(Qt::OtherFocusReason);
}

void QtPlatform::PrintPicture(DrawingSurface &picture, const Rect &area) {
    printer_->Picture(ImageOfSurface(picture), area);
}

} // namespace vantor
