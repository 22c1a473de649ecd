// Model_Main: 3D models and the model table.
//
// A model is a list of drawing commands (primitives, vertices, shapes) that the first Draw records into a
// CGraphicsRecorder (graphics/Graphics_Recorder) and every Draw shows from there. Commands added after the
// first Draw are kept and saved but drawn only once the model is cleared or loaded again.
//
// The model file is text, one record per line ended by CR LF: the version 100, the number of commands,
// then per command its kind and ten arguments, each argument after one space in fixed point with four
// decimals (scientific notation from 1e10 on), at most ten significant digits.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

class CGraphicsRecorder;

// One drawing command: the kind and its arguments (unused ones are 0).
struct REntry {
    int32_t kind = 0;
    std::array<double, 10> arg{};
};

// Command kinds.
enum EModelCommand {
    kModelBegin = 0,
    kModelEnd = 1,
    kModelVertex = 2,  // 2 .. 9: the vertex forms, in the order of the d3d_vertex functions
    kModelBlock = 10,
    kModelCylinder,
    kModelCone,
    kModelEllipsoid,
    kModelWall,
    kModelFloor,
};

class C3D_Model {
  public:
    C3D_Model();
    ~C3D_Model();

    void Clear();
    bool LoadFromFile(const std::string& fname);
    bool SaveToFile(const std::string& fname) const;
    // The file's text; a malformed text leaves the model empty and gives false.
    bool ReadFromText(std::istream& in);
    std::string WriteToText() const;
    void AddEntry(int32_t kind, const std::array<double, 10>& arg);
    void Draw(double x, double y, double z, int tex);
    // Replays the commands into `recorder` (what the first Draw does); true when some vertex follows the
    // drawing colour.
    bool Record(CGraphicsRecorder& recorder, int tex) const;

    const std::vector<REntry>& Entries() const { return m_entries; }

  private:
    std::vector<REntry> m_entries;
    std::unique_ptr<CGraphicsRecorder> m_mesh;
};

// The model table: null for a missing index.
C3D_Model* Model_Get(int ind);
void Model_Free_All();

//---- Script functions ------------------------------------------------------
int d3d_model_create();
void d3d_model_destroy(int ind);
void d3d_model_clear(int ind);
bool d3d_model_load(int ind, const std::string& fname);
bool d3d_model_save(int ind, const std::string& fname);
void d3d_model_draw(int ind, double x, double y, double z, int tex);
void d3d_model_primitive_begin(int ind, int kind);
void d3d_model_primitive_end(int ind);
void d3d_model_vertex(int ind, double x, double y, double z);
void d3d_model_vertex_color(int ind, double x, double y, double z, int32_t col, double alpha);
void d3d_model_vertex_texture(int ind, double x, double y, double z, double xtex, double ytex);
void d3d_model_vertex_texture_color(int ind, double x, double y, double z, double xtex, double ytex,
                                    int32_t col, double alpha);
void d3d_model_vertex_normal(int ind, double x, double y, double z, double nx, double ny, double nz);
void d3d_model_vertex_normal_color(int ind, double x, double y, double z, double nx, double ny, double nz,
                                   int32_t col, double alpha);
void d3d_model_vertex_normal_texture(int ind, double x, double y, double z, double nx, double ny, double nz,
                                     double xtex, double ytex);
void d3d_model_vertex_normal_texture_color(int ind, double x, double y, double z, double nx, double ny,
                                           double nz, double xtex, double ytex, int32_t col, double alpha);
void d3d_model_block(int ind, double x1, double y1, double z1, double x2, double y2, double z2,
                     double hrepeat, double vrepeat);
void d3d_model_cylinder(int ind, double x1, double y1, double z1, double x2, double y2, double z2,
                        double hrepeat, double vrepeat, bool closed, int steps);
void d3d_model_cone(int ind, double x1, double y1, double z1, double x2, double y2, double z2, double hrepeat,
                    double vrepeat, bool closed, int steps);
void d3d_model_ellipsoid(int ind, double x1, double y1, double z1, double x2, double y2, double z2,
                         double hrepeat, double vrepeat, int steps);
void d3d_model_wall(int ind, double x1, double y1, double z1, double x2, double y2, double z2, double hrepeat,
                    double vrepeat);
void d3d_model_floor(int ind, double x1, double y1, double z1, double x2, double y2, double z2,
                     double hrepeat, double vrepeat);
