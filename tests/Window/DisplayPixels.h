#pragma once
// Rectangles of the test display read straight through Xlib: a look takes milliseconds, where a
// capture tool on a loaded machine can take longer than a brief screen lives.
//
// Include it after every other header: Xlib's macros clash with names there.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <memory>
#include <string>

namespace qrn::test {

// One read rectangle of the display's root window; empty when the read failed.
class DisplayRect
{
public:
    DisplayRect() = default;
    DisplayRect(XImage* image, int width, int height) : image_(image), width_(width), height_(height) {}

    explicit operator bool() const { return image_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The red, green and blue of the pixel at (x, y) of the rectangle.
    std::array<int, 3> Rgb(int x, int y) const
    {
        const unsigned long p = XGetPixel(image_.get(), x, y);
        return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)};
    }

private:
    // XDestroyImage is a macro, so it cannot be the deleter itself.
    struct Destroy
    {
        void operator()(XImage* image) const { XDestroyImage(image); }
    };
    std::unique_ptr<XImage, Destroy> image_;
    int width_ = 0;
    int height_ = 0;
};

// A connection to the display, closed with it.
class DisplayReader
{
public:
    explicit DisplayReader(const std::string& name) : display_(XOpenDisplay(name.c_str()), XCloseDisplay) {}

    explicit operator bool() const { return display_ != nullptr; }

    // The rectangle at (x, y) of the screen, in screen pixels.
    DisplayRect Read(int x, int y, int width, int height) const
    {
        if (!display_ || width <= 0 || height <= 0)
            return {};
        XImage* image = XGetImage(display_.get(), DefaultRootWindow(display_.get()), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return {};
        return DisplayRect(image, width, height);
    }
    DisplayRect Read(const int (&box)[4]) const { return Read(box[0], box[1], box[2], box[3]); }

private:
    std::unique_ptr<Display, int (*)(Display*)> display_;
};

} // namespace qrn::test
