#pragma once
// Geometry of the utility library: points, rigid transforms, rays and point arrays.
// Units are whatever the caller uses (the station uses inches); angles are degrees.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>
#include <vector>

class Vector {
public:
    double x = 0.0, y = 0.0, z = 0.0;

    Vector() = default;
    Vector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    Vector operator+(const Vector& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector operator-(const Vector& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector operator-() const { return {-x, -y, -z}; }
    Vector operator*(double s) const { return {x * s, y * s, z * s}; }
    Vector operator/(double s) const { return {x / s, y / s, z / s}; }
    Vector& operator+=(const Vector& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector& operator-=(const Vector& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    bool operator==(const Vector& o) const { return x == o.x && y == o.y && z == o.z; }

    double Dot(const Vector& o) const { return x * o.x + y * o.y + z * o.z; }
    Vector Cross(const Vector& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double Length() const;
    double Distance(const Vector& o) const { return (*this - o).Length(); }
    // Angle between the two directions in degrees, 0 to 180; 0 when either has no length.
    double AngleBetween(const Vector& o) const;
    // Scales to unit length; false (and unchanged) when the length is zero or not finite.
    bool Normalize();
    void Reverse() {
        x = -x;
        y = -y;
        z = -z;
    }
    bool IsFinite() const;

    // Appends three number texts. With `compact` false every value carries six decimals ("%f");
    // with true the shortest text that reads back exactly.
    void GetAsStrings(QStringList& out, bool compact = false) const;
    // Reads three numbers from items[start..start+2]; false (and unchanged) when absent, not numeric
    // or not finite ("nan", "inf").
    bool SetFromStrings(const QStringList& items, int start);
    // The same for fields held as views (a CSV row split without copies).
    bool SetFromStrings(std::span<const QStringView> items, int start);
    // The same for fields held as views of a file's Latin-1 (plain ASCII) bytes: each reads as its
    // characters would.
    bool SetFromStrings(std::span<const QLatin1StringView> items, int start);
};

inline Vector operator*(double s, const Vector& v) {
    return v * s;
}

// An instrument reading (range, azimuth, elevation; angles in degrees) and the Cartesian point of the
// same frame: x = r cos(el) cos(az), y = r cos(el) sin(az), z = r sin(el). Azimuth turns about +Z from
// +X toward +Y and comes back in (-180, 180]; elevation rises from the XY plane toward +Z, -90 to 90.
// The origin, and a point that is not finite, give (0, 0, 0).
Vector RangeAzElToXYZ(const Vector& reading);
Vector XYZToRangeAzEl(const Vector& xyz);

// A rigid transform: p' = R p + t with R a rotation.
class Transform {
public:
    Transform(); // identity

    // Rotation rows r[row][col] and translation.
    static Transform FromRotationTranslation(const double r[3][3], const Vector& t);
    // Rotation about the fixed X, then Y, then Z axis by the given degrees, then translation.
    static Transform FromEulerXYZ(double rxDeg, double ryDeg, double rzDeg, const Vector& t = Vector());

    Vector operator*(const Vector& p) const;           // maps a point
    Transform operator*(const Transform& other) const; // this after other
    Transform operator!() const;                       // inverse
    Vector RotateDirection(const Vector& d) const;     // rotation only

    Vector GetTranslation() const { return t; }
    void SetTranslation(const Vector& translation) { t = translation; }
    double Rotation(int row, int col) const { return r[row][col]; }

    bool IsIdentity(double tol = 0.0) const;

    // File layout: four CSV rows of four numbers, the homogeneous 4x4 matrix row by row
    // (last row 0,0,0,1). Numbers are written so that they read back to the same double.
    // Load accepts the 3 rotation+translation rows alone too; false on a missing, short or
    // non-numeric file (the transform is then unchanged). Save is atomic; false on failure.
    bool LoadFromCSVFile(const QString& path);
    bool SaveToCSVFile(const QString& path) const;
    QStringList ToCsvLines() const;
    bool FromCsvLines(const QStringList& lines);

private:
    double r[3][3];
    Vector t;
};

// A ray from `point` along a unit `direction`. Its end point lies `length` along the direction;
// the default length is 1.0 (one unit, an inch for the station).
class Ray {
public:
    static constexpr double kDefaultLength = 1.0;

    Ray() = default;
    Ray(const Vector& point, const Vector& direction, double length = kDefaultLength);

    // Moves the ray by a rigid transform (point mapped, direction rotated).
    void Multiply(const Transform& t);
    Vector GetPoint() const { return point; }
    Vector GetNormal() const { return direction; }
    Vector GetEndPoint() const { return point + direction * length; }
    double GetLength() const { return length; }
    // Signed distance along the direction from the ray's point to the foot of `p`.
    double DistanceAlongRayToPoint(const Vector& p) const { return (p - point).Dot(direction); }

private:
    Vector point;
    Vector direction{0, 0, 1};
    double length = kDefaultLength;
};

class VectorArray : public std::vector<Vector> {
public:
    // Indices of the two points farthest apart; false with fewer than two points.
    bool Find2FarthestPoints(int& first, int& second) const;
};

struct NamedVector {
    QString name;
    Vector v;
};

class VectorNamedArray : public std::vector<NamedVector> {
public:
    void Add(const QString& name, const Vector& v) { push_back({name, v}); }
    // One CSV row per point: name, x, y, z ("%f" each). With `overwrite` false rows are appended
    // to an existing file; with true the file is replaced atomically. False on failure.
    bool WriteToFile(const QString& path, bool overwrite) const;
};
