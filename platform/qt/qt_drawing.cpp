// The drawing surface on Qt: QPainter on a QImage, in software, so a picture is the same on a
// desktop, under Xvfb and offscreen.
#include "platform/qt/qt_platform.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <cstdio>

namespace vantor {
namespace {

QColor ToQColor(Color c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

class QtDrawingSurface : public DrawingSurface {
  public:
    QtDrawingSurface(int width, int height)
        : image_(width, height, QImage::Format_RGB32), painter_(&image_) {
        painter_.setRenderHint(QPainter::Antialiasing, true);
        image_.fill(Qt::white);
    }
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    void Fill(Color color) override { painter_.fillRect(image_.rect(), ToQColor(color)); }
    void SetPen(Color color, double width, bool dashed) override {
        QPen pen(ToQColor(color));
        pen.setWidthF(width);
        pen.setCapStyle(Qt::FlatCap);
        if (dashed)
            pen.setDashPattern({4, 3});
        painter_.setPen(pen);
    }
    void Line(double x0, double y0, double x1, double y1) override {
        painter_.drawLine(QPointF(x0, y0), QPointF(x1, y1));
    }
    void FillRect(double x, double y, double w, double h, Color color) override {
        painter_.fillRect(QRectF(x, y, w, h), ToQColor(color));
    }
    void Text(double x, double y, std::string_view text, Color color) override {
        QPen keep = painter_.pen();
        painter_.setPen(ToQColor(color));
        QFontMetricsF m(painter_.font());
        painter_.drawText(QPointF(x, y + m.ascent()),
                          QString::fromUtf8(text.data(), qsizetype(text.size())));
        painter_.setPen(keep);
    }
    bool SavePng(const std::string &path) override {
        painter_.end();
        bool ok = image_.save(QString::fromLocal8Bit(path.c_str()), "PNG");
        if (!ok)
            std::remove(path.c_str());
        painter_.begin(&image_);
        return ok;
    }

    QImage Copy() {
        painter_.end();
        QImage copy = image_.copy();
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::Antialiasing, true);
        return copy;
    }

  private:
    QImage image_;
    QPainter painter_;
};

} // namespace

QImage QtPlatform::ImageOfSurface(DrawingSurface &surface) {
    if (auto *s = dynamic_cast<QtDrawingSurface *>(&surface))
        return s->Copy();
    return QImage();
}

std::unique_ptr<DrawingSurface> QtPlatform::CreateDrawingSurface(int width, int height) {
    return std::make_unique<QtDrawingSurface>(width, height);
}

} // namespace vantor
