#pragma once
// Element evaluation, headless: for each element of a gauge's tree the
// values the panel interface gives it (variables or callbacks by kind,
// nonlinearity tables, turn-rate limits), its image flags and the failure
// actions in force, kept as one record per element that a renderer can
// draw from without asking anything else.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/panel/panel.h"
#include "simhost/variables.h"

namespace simhost {

// The simulator failures in force, switched by scenarios.
class Failures {
public:
    void set(int failure, bool active) {
        if (active)
            active_.insert(failure);
        else
            active_.erase(failure);
    }
    bool active(int failure) const { return active_.count(failure) != 0; }
    void clear() { active_.clear(); }
    // The strongest action of an element's failure list in force (kFailNone
    // when none): no-draw over zero over freeze.
    panel::FailureAction action_for(const panel::FailureRecord* list) const;

private:
    std::set<int> active_;
};

struct EvaluatedElement {
    panel::ElementHeader* element = nullptr;  // static data (fonts, colours, centres) lives here
    int depth = 0;                            // 0: the gauge's background
    panel::ElementKind kind = panel::kElementStatic;
    bool visible = false;                     // drawn this frame
    panel::FailureAction failure = panel::kFailNone;
    std::int32_t resource_id = -1;            // the picture to draw (icons: first id + index)
    std::int32_t picture_index = 0;           // icons: 0..count-1, -1 none
    panel::Pixpoint position;                 // gauge pixels
    double value[3] = {0, 0, 0};              // raw values: x/needle/icon, y, angle
    double needle_degrees = 0;                // 0 = up, clockwise
    double offset_x = 0, offset_y = 0;        // pixels (sliders, moving images without a range, sprites)
    double fraction_x = 0, fraction_y = 0;    // moving images with a range: 0..1 along the strip
    double angle_degrees = 0;                 // sprites
    std::string text;                         // strings
    std::vector<std::pair<int, int>> highlights;  // strings: (start, length) runs
    bool transparent = false, bright = false, erase = false, bilinear = false;
    bool surface = false;                     // owns a drawing surface (ImageData::dc)
    bool surface_updated = false;             // the module drew a new picture this frame
};

// Picture sizes by resource id, from the renderer's bitmaps (nullopt when
// unknown; headless hosts know none).
using PictureSizer = std::function<std::optional<std::pair<int, int>>(std::int32_t resource_id)>;

class ElementEvaluator {
public:
    ElementEvaluator(Variables& vars, const Failures& failures) : vars_(vars), failures_(failures) {}

    // Prepares a gauge's tree once after loading: back pointers, string
    // buffers for strings without one, needle table angles, picture sizes
    // (scaled by the gauge's adjust factors) and the surface bit.
    void install(panel::GAUGEHDR* gauge, const PictureSizer& sizer);
    // Forgets a gauge (its buffers are freed).
    void kill(panel::GAUGEHDR* gauge);
    void clear();

    // Evaluates the whole tree for one frame (calls element callbacks).
    const std::vector<EvaluatedElement>& evaluate(panel::GAUGEHDR* gauge);
    // Marks the surfaces the module has updated since the last call and
    // takes them up (sets the taken bit again).  Call after pre-draw.
    void take_surfaces(panel::GAUGEHDR* gauge);
    // The simulator's select state (0: none): the radio digit group its
    // select keys have chosen, highlighted by the strings' lists.
    void set_select(int state) { select_ = state; }
    int select() const { return select_; }
    // The records of the last evaluation, or null.
    const std::vector<EvaluatedElement>* last(const panel::GAUGEHDR* gauge) const;

    // Walks a tree depth first (children in list order) with a depth limit;
    // stops early when visit returns false.
    static void walk(panel::ElementHeader* root, const std::function<bool(panel::ElementHeader*, panel::ElementHeader* parent, int depth)>& visit);

private:
    double var_number(panel::MODULE_VAR& var);
    double source(panel::MODULE_VAR& var, panel::ElementCallback cb, panel::ElementHeader* e);
    void evaluate_values(EvaluatedElement& out, panel::ElementHeader* e, const EvaluatedElement* previous);

    Variables& vars_;
    const Failures& failures_;
    int select_ = 0;
    std::map<const panel::GAUGEHDR*, std::vector<EvaluatedElement>> frames_;
    std::map<const panel::GAUGEHDR*, std::vector<EvaluatedElement>> previous_;  // the frame before, reused
    struct Buffer {
        std::unique_ptr<char[]> bytes;
        std::int32_t length = 0;  // max_string_length it was made for
    };
    void own_buffer(panel::ElementString& s);
    std::map<const panel::ElementHeader*, Buffer> buffers_;
    std::map<const panel::ElementHeader*, const panel::GAUGEHDR*> owner_;
};

// Angle of gauge point pt seen from centre c: 0 = up, clockwise positive.
double point_degrees(panel::Pixpoint centre, panel::Pixpoint pt);
// Fills the `degrees` of a nonlinearity table (unwrapped so that successive
// points turn the short way, a half turn counting clockwise).
void prepare_nonlinearity(panel::ElementNeedle& needle);
// The needle angle for a value through its table (clamped at the ends), or
// the value itself in degrees without a table.
double needle_angle(const panel::ElementNeedle& needle, double value);

}  // namespace simhost
