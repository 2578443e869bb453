// Fitting the model to the view: where it sits and how large it looks at the
// viewer's fixed camera. Plain arithmetic on a bounding box, no OpenGL here.
#ifndef FITTING_H
#define FITTING_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "projection.h"

struct Point3 {
    float x, y, z;
};

// The axis-aligned box of the points added so far.
struct Bounds {
    Point3 lo = {0, 0, 0}, hi = {0, 0, 0};
    long long count = 0;
    bool finite = true;  // false once a NaN or infinite coordinate was seen

    void add(const Point3& p);
    Point3 centre() const;
    double radius() const;  // of the sphere through the box's corners
};

// Draw the model as scale * (p - centre).
struct Fit {
    bool ok = false;
    Point3 centre = {0, 0, 0};
    float scale = 1.0f;
    std::string why;  // when not ok: why the model is left as it is
};

// Share of the view the framed model's sphere fills. One model alone keeps
// the light fixed 10 units in front of the camera; a bigger sphere comes so
// close to it that the front of a round model is lit only at grazing angles
// and looks dark. A scene is lit from the camera and fills the view as the
// common viewers do.
const double kModelFill = 0.7;
const double kSceneFill = 0.9;

// Centres the points' box and scales the sphere about its centre that holds
// every point to `fill` of the narrower field of view of a window of aspect
// `aspect` (width / height), seen from `distance`. No points, a single point
// or a non-finite coordinate give no framing.
Fit fit_points(const std::vector<Point3>& points, double aspect, double distance = kDistance,
                     double fill = kModelFill);
// The same over `count` points held as x, y, z floats one after another (a
// mesh's own array, framed without a copy).
Fit fit_points(const float* xyz, size_t count, double aspect, double distance = kDistance,
                     double fill = kModelFill);

// How the model looks without framing, turning about the vertical axis at
// the fixed camera in an 800 x 600 window.
enum class DefaultView { Fits, TooLarge, TooSmall, Unknown };
DefaultView default_view(const Bounds& b);

// Whether a camera level with the model, turning about the vertical axis,
// sees it edge-on at every turn: its height is under 2 % of its size (the
// box's diagonal) while the box is not a point. A plane lying in the
// modelling tool's ground plane is; such a model is shown from above.
bool flat_to_level_view(const Bounds& b);

// The fit, worked out the first time it is wanted, so that a run without it
// never looks at the mesh beyond what the drawing reads. Worked out again for
// another model or another shape of window.
class Fitting {
public:
    using Measure = std::function<Fit(double aspect, double fill)>;
    Fitting(std::string model_path, Measure measure, double aspect, double fill)
        : model_path_(std::move(model_path)), measure_(std::move(measure)), aspect_(aspect), fill_(fill) {}

    // Whether the model is framed once asked `on`. A model that cannot be
    // framed stays as it is; `unframed` then says why, in a line for the
    // user without the program's name (empty otherwise).
    bool turn(bool on, std::string& unframed) {
        unframed.clear();
        if (on && !known_) {
            fit_ = measure_(aspect_, fill_);
            known_ = true;
        }
        if (on && !fit_.ok) {
            unframed = "cannot frame " + model_path_ + ": " + fit_.why + "; shown as it is";
            return false;
        }
        return on;
    }
    const Fit& fit() const { return fit_; }

    // Another model: its framing is worked out when next wanted.
    void forget(const std::string& model_path) {
        model_path_ = model_path;
        known_ = false;
    }
    void set_aspect(double aspect) {
        aspect_ = aspect;
        known_ = false;
    }

private:
    std::string model_path_;
    Measure measure_;
    double aspect_;
    double fill_;
    bool known_ = false;
    Fit fit_;
};

#endif
