// Dialog_Splash: splash screens (an image, a rich-text file, a video or a web page) and their
// splash_* settings.
//
// A splash is drawn inside the game window: over all of it when it is shown in the game window or in
// full screen, else as a window of the size setting (at the position setting, centred where that is
// negative; with adapt on, sized to an image or video), with a caption bar when the border setting is on.
// Every splash waits until it ends, whether or not the game is to be stopped while it is shown. It ends
// by its close button, Esc (stop-key setting), a mouse click on it (stop-mouse setting), the window's
// close request, its delay in milliseconds (when above 0), or the end of a video that does not loop.
//
// A web page is opened in the user's browser and the call returns; the browser is not closed after the
// delay. Headless, a splash prints what it would show and ends at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Dialog_Main.h"
#include "runtime/Dialog_RichText.h"

namespace platform {
class VideoDecoder;
}
class TBitmap32;

struct RSplashSettings {
    std::string caption;
    bool fullscreen = false;
    int width = 640, height = 480;
    int left = -1, top = -1;
    bool adapt = true, border = true, top_most = true;
    int32_t color = 0;  // BGR
    bool main = true;
    double scale = -1;  // 0 or less: fit
    bool cursor = true, interrupt = true, stopKey = true, closeButton = true, stopMouse = true;
};
RSplashSettings& SplashSettings();

// Where content of w x h goes in a panel: scale (fit when 0 or less), size and top-left corner.
struct RSplashFit {
    double scale = 1;
    int x = 0, y = 0, w = 0, h = 0;
};
RSplashFit SplashFit(int panelW, int panelH, int w, int h, double scale);

enum class ESplashKind { Image, Text, Video };

class CSplashForm : public CDialogForm {
  public:
    CSplashForm();
    ~CSplashForm() override;
    // The content; false (with the error reported) when the file cannot be used.
    bool PrepareImage(const std::string& fname, int delay);
    bool PrepareText(const std::string& fname, int delay);
    bool PrepareVideo(const std::string& fname, bool loop);
    // The panel of the last frame (in the game window's pixels) and the video frames shown so far.
    const RSplashFit& Panel() const { return m_panel; }
    int FramesShown() const { return m_framesShown; }

    bool Frame() override;
    void Close() override {}
    std::string PlainText() const override { return m_plain; }
    void TakeDefault() override {}
    void TakeAnswer(const RDialogAnswer&) override {}

  private:
    void Reset(ESplashKind kind, int delay);
    bool AdvanceVideo();
    void UploadPixels(const uint32_t* pixels, int w, int h);
    void DrawContent(float x, float y, float w, float h);

    ESplashKind m_kind = ESplashKind::Image;
    std::string m_plain;
    int m_delay = 0;
    int64_t m_start = -1;  // clock time of the first frame
    bool m_loop = false;
    std::unique_ptr<TBitmap32> m_image;
    std::unique_ptr<platform::VideoDecoder> m_video;
    std::vector<uint32_t> m_videoPixels;
    double m_nextFrameTime = 0;
    bool m_videoEnded = false;
    int m_framesShown = 0;
    int m_contentW = 0, m_contentH = 0;
    unsigned m_texture = 0;
    CRichLayout m_text;
    RSplashFit m_panel;
};

// The script functions.
void splash_set_caption(const std::string& caption);
void splash_set_fullscreen(bool full);
void splash_set_size(int w, int h);
void splash_set_position(int x, int y);
void splash_set_adapt(bool adapt);
void splash_set_border(bool border);
void splash_set_top(bool top);
void splash_set_color(int32_t color);
void splash_set_main(bool main);
void splash_set_scale(double scale);
void splash_set_cursor(bool visible);
void splash_set_interrupt(bool interrupt);
void splash_set_stop_key(bool stop);
void splash_set_close_button(bool show);
void splash_set_stop_mouse(bool stop);
void splash_show_image(const std::string& fname, int delay);
void splash_show_text(const std::string& fname, int delay);
void splash_show_video(const std::string& fname, bool loop);
void splash_show_web(const std::string& url, int delay);
// Opens the address in the user's browser (headless or without a shown window: only printed); false when
// the browser cannot be started.
bool Splash_OpenWebPage(const std::string& url);
void show_image(const std::string& fname, bool full, int delay);
void show_video(const std::string& fname, bool full, bool loop);
void show_text(const std::string& fname, bool full, int32_t backcol, int delay);
