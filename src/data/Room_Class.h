// Room_Class: a room resource (CRoom) with its background layers, views,
// placed instances and tiles.
//
// Room_Class.cpp holds the stored record (versions 541, 810, 811). Entering a
// room turns the placed instances into live ones; that is added with the
// room system, which reads r_instance as stored here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CStream;

// A background layer.
struct CBack {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    double x = 0, y = 0;
    bool htiled = true, vtiled = true;
    double hspeed = 0, vspeed = 0;
    bool stretch = false;  // as stored; the scales below are derived from it
    double xscale = 1, yscale = 1;
    int32_t blend = 0xFFFFFF;
    double alpha = 1;
    bool operator==(const CBack&) const = default;
};

struct CView {
    bool visible = false;
    int32_t xview = 0, yview = 0, wview = 640, hview = 480;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;
    int32_t index = -1;  // object or instance to follow
    double angle = 0;
    bool operator==(const CView&) const = default;
};

// An instance placed in the room editor, created when the room is entered.
struct RRoomInstance {
    int32_t x = 0, y = 0;
    int32_t i_objectindex = -1;
    int32_t i_id = 0;
    std::string i_initcode;
    double i_imagescalex = 1, i_imagescaley = 1;
    int32_t i_imageblend = 0xFFFFFF;
    double i_imagealpha = 1;
    double i_imageangle = 0;
    bool operator==(const RRoomInstance&) const = default;
};

struct RTile {
    double x = 0, y = 0;
    int32_t index = -1;  // background id
    int32_t xo = 0, yo = 0, w = 0, h = 0;
    double depth = 0;
    int32_t id = 0;
    double xscale = 1, yscale = 1;
    int32_t blend = 0xFFFFFF;
    double alpha = 1;
    bool visible = true;
    bool operator==(const RTile&) const = default;
};

class CRoom {
  public:
    static constexpr int kLayers = 8;
    static constexpr int kViews = 8;

    int32_t r_version = 811;  // record version as stored: 541, 810 or 811
    std::string r_caption;
    int32_t r_width = 640, r_height = 480;
    int32_t r_speed = 30;
    bool r_persistent = false;
    int32_t r_color = 0xC0C0C0;
    bool r_showcolor = true;
    bool r_clearViewBackground = true;
    std::string r_code;
    std::array<CBack, kLayers> r_background;
    bool r_enableviews = false;
    std::array<CView, kViews> r_view;
    std::vector<RRoomInstance> r_instance;
    std::vector<RTile> r_tile;

    // Size of a background for stretched layers: false when it does not exist.
    using BackgroundSize = std::function<bool(int index, int& width, int& height)>;

    void Clear() { *this = CRoom(); }
    bool LoadFromStream(CStream& s, const BackgroundSize& backgroundSize = {});
    void SaveToStream(CStream& s) const;
    bool operator==(const CRoom&) const = default;
};
