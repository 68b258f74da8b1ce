// Collider components: their authored fields, their entry into the world and the Bullet shapes
// and mass properties they build.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>

namespace engine {
using namespace physics_detail;

namespace {

constexpr float kPi = 3.14159265358979f;

// Taken without sign because shape sizes must be positive even under a mirroring (negative) scale.
// Offsets use the signed LossyScale instead, so a mirrored object also mirrors its collider's
// centre.
Vec3 AbsScale(const Component& c) { return glm::abs(c.GetTransform()->LossyScale()); }

// Rejects zero, negatives and infinity; NaN fails as well, so one test covers every unusable size.
bool Positive(float v) { return std::isfinite(v) && v > 0; }

glm::mat3 Diagonal(float x, float y, float z) {
    glm::mat3 m(0.0f);
    m[0][0] = x;
    m[1][1] = y;
    m[2][2] = z;
    return m;
}

// Convex shapes keep a collision margin inside their true surface: small enough that thin
// parts keep their size, so a shape is never bigger than authored.
btScalar MarginFor(float smallestHalfExtent) { return btScalar(std::min(0.04f, 0.2f * smallestHalfExtent)); }

}  // namespace

// The mode with the larger enumerator value wins, so swapping the two surfaces gives the same
// result. Reordering the Combine enumerators would change which mode wins.
float PhysicsMaterial::CombineValues(float a, Combine modeA, float b, Combine modeB) {
    switch (std::max(modeA, modeB)) {
        case Combine::Average: return 0.5f * (a + b);
        case Combine::Minimum: return std::min(a, b);
        case Combine::Multiply: return a * b;
        case Combine::Maximum: return std::max(a, b);
    }
    // Reached only with a mode value outside the four cases; it then averages.
    return 0.5f * (a + b);
}

// --- Collider -------------------------------------------------------------------------------

void Collider::Reflect(FieldList& f) {
    f("isTrigger", isTrigger);
    f("material", material);
}

void Collider::OnEnable() {
    // An object without a scene has no world to join, so the collider stays out and world_ stays
    // as it was.
    if (Scene* s = GetGameObject()->GetScene()) PhysicsWorld::Of(*s).AddCollider(*this);
}

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (isTrigger == trigger) return;
    isTrigger = trigger;
    Refresh();
}

void Collider::Refresh() {
    // Outside a world there is no built shape to replace, so the edited fields are simply kept.
    if (world_) world_->ColliderChanged(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
    // By definition, not by the world's last sync: the nearest enabled body on or above us.
    for (const Transform* t = GetTransform(); t; t = t->Parent()) {
        // The search starts on the collider's own object, so a body there wins over one on a
        // parent. A disabled body does not end the search: the walk goes on to the next ancestor.
        Rigidbody* rb = t->GetGameObject()->GetComponent<Rigidbody>();
        if (rb && rb->IsActiveAndEnabled()) return rb;
    }
    return nullptr;
}

engine::Bounds Collider::Bounds() const {
    engine::Bounds b;
    b.center = GetTransform()->Position();
    // Without a usable shape the result is a box at the object's position with default extents.
    if (!rec_ || !rec_->built || rec_->broken) return b;
    btVector3 mn, mx;
    // A collider is placed in one of two ways: through a collision object of its own, or as one
    // child of its body's compound shape.
    if (rec_->object && rec_->inWorld) {
        rec_->object->getCollisionShape()->getAabb(rec_->object->getWorldTransform(), mn, mx);
    } else if (rec_->body && rec_->body->inWorld && rec_->childIndex >= 0) {
        const btCompoundShape* cs = rec_->body->compound.get();
        // The child transform is relative to the body, so the body's world transform has to be on
        // the left.
        btTransform t = rec_->body->body->getWorldTransform() * cs->getChildTransform(rec_->childIndex);
        cs->getChildShape(rec_->childIndex)->getAabb(t, mn, mx);
    } else {
        return b;
    }
    b.center = FromBt((mn + mx) * 0.5);
    b.extents = FromBt((mx - mn) * 0.5);
    return b;
}

// --- Box --------------------------------------------------------------------------------------

void BoxCollider::Reflect(FieldList& f) {
    Collider::Reflect(f);
    f("center", center);
    f("size", size);
}

bool BoxCollider::BuildShape(ShapeBuild& out) const {
    Vec3 s = AbsScale(*this);
    // Bullet takes half sizes: size.x = 2 under a scale of -3 gives 2 * 3 * 0.5 = 3.
    Vec3 h = glm::abs(size) * s * 0.5f;
    if (!Positive(h.x) || !Positive(h.y) || !Positive(h.z)) {
        Log::ErrorF("BoxCollider on \"{}\": size must be positive and finite; the collider is left out",
                    GetGameObject()->Name());
        return false;
    }
    auto box = std::make_unique<btBoxShape>(ToBt(h));
    // Bullet's box takes the margin out of its inner dimensions, so the outer size stays h. A
    // smallest half extent of 0.1 gives a margin of 0.02; from 0.2 upwards it stays at 0.04.
    box->setMargin(MarginFor(std::min({h.x, h.y, h.z})));
    out.shape = std::move(box);
    out.localPosition = center * GetTransform()->LossyScale();
    out.volume = 8 * h.x * h.y * h.z;
    // The solid box formula m/12 * (a² + b²) with full sides a = 2h becomes (h² + h²) / 3 per unit
    // mass. A cube with half size 1 gets 2/3 on each axis.
    out.inertiaPerMass = Diagonal((h.y * h.y + h.z * h.z) / 3, (h.x * h.x + h.z * h.z) / 3, (h.x * h.x + h.y * h.y) / 3);
    out.debug.type = DebugShape::Type::Box;
    out.debug.halfExtents = h;
    return true;
}

// --- Sphere -----------------------------------------------------------------------------------

void SphereCollider::Reflect(FieldList& f) {
    Collider::Reflect(f);
    f("center", center);
    f("radius", radius);
}

bool SphereCollider::BuildShape(ShapeBuild& out) const {
    Vec3 s = AbsScale(*this);
    // A sphere cannot be stretched, so the largest axis scale sets its size: radius 0.5 under
    // scale (1, 2, 3) gives 1.5.
    float r = std::fabs(radius) * std::max({s.x, s.y, s.z});
    if (!Positive(r)) {
        Log::ErrorF("SphereCollider on \"{}\": radius must be positive and finite; the collider is left out",
                    GetGameObject()->Name());
        return false;
    }
    out.shape = std::make_unique<btSphereShape>(r);
    out.localPosition = center * GetTransform()->LossyScale();
    out.volume = 4.0f / 3.0f * kPi * r * r * r;
    float i = 0.4f * r * r;
    out.inertiaPerMass = Diagonal(i, i, i);
    out.debug.type = DebugShape::Type::Sphere;
    out.debug.radius = r;
    return true;
}

// --- Capsule ----------------------------------------------------------------------------------

void CapsuleCollider::Reflect(FieldList& f) {
    Collider::Reflect(f);
    f("center", center);
    f("radius", radius);
    f("height", height);
    f("direction", direction);
}

bool CapsuleCollider::BuildShape(ShapeBuild& out) const {
    Vec3 s = AbsScale(*this);
    int axis = static_cast<int>(direction);
    if (axis < 0 || axis > 2) {
        Log::ErrorF("CapsuleCollider on \"{}\": direction {} is not 0, 1 or 2; using 1 (y)", GetGameObject()->Name(), axis);
        axis = 1;
    }
    float along = s[axis];
    // The two axes other than the capsule's own: for y (1) these are 2 and 0. The larger one is
    // used because the cross-section must stay round.
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float r = std::fabs(radius) * across;
    float total = std::fabs(height) * along;
    // A height of zero is accepted, since the capsule then becomes a sphere; the height need only
    // be finite.
    if (!Positive(r) || !std::isfinite(total)) {
        Log::ErrorF("CapsuleCollider on \"{}\": radius must be positive and finite; the collider is left out",
                    GetGameObject()->Name());
        return false;
    }
    // The authored height includes both round ends: height 2 with radius 0.5 leaves a cylinder of
    // 1. A height below twice the radius gives a plain sphere.
    float cyl = std::max(0.0f, total - 2 * r);
    out.shape = std::make_unique<btCapsuleShape>(r, cyl);  // along its local y
    out.localPosition = center * GetTransform()->LossyScale();
    // Turns the shape's local y onto the chosen axis: -90 degrees about z takes +y to +x, and 90
    // about x takes +y to +z.
    if (axis == 0) out.localRotation = math::AngleAxis(-90, Vec3(0, 0, 1));
    if (axis == 2) out.localRotation = math::AngleAxis(90, Vec3(1, 0, 0));
    // A cylinder plus two half-spheres of the same density.
    float mc = kPi * r * r * cyl;
    float mh = 4.0f / 3.0f * kPi * r * r * r;
    float m = mc + mh;
    out.volume = m;
    float iy = mc * r * r / 2 + mh * 2 * r * r / 5;
    // About a sideways axis the caps also count their distance from the middle. Each half-sphere's
    // centroid lies 3r/8 beyond its flat face, which gives the 3 * cyl * r / 8 term. With cyl = 0
    // this and iy both reduce to the sphere's 2/5 r² per unit mass.
    float ix = mc * (cyl * cyl / 12 + r * r / 4) + mh * (2 * r * r / 5 + cyl * cyl / 4 + 3 * cyl * r / 8);
    // Given in the shape's own frame with y along the capsule, before localRotation is applied.
    out.inertiaPerMass = Diagonal(ix / m, iy / m, ix / m);
    out.debug.type = DebugShape::Type::Capsule;
    out.debug.radius = r;
    out.debug.cylinderHeight = cyl;
    return true;
}

// --- Mesh -------------------------------------------------------------------------------------

void MeshCollider::Reflect(FieldList& f) {
    Collider::Reflect(f);
    f("convex", convex);
}

void MeshCollider::OnCloned(const Component& original) {
    // The mesh is shared run-time data, not an authored field: a clone keeps the same one.
    mesh_ = static_cast<const MeshCollider&>(original).mesh_;
}

namespace {

// Volume, centroid and inertia per unit mass of a closed hull, by tetrahedra from the origin.
bool HullMassProperties(const btConvexHullComputer& hull, float& outVolume, Vec3& outCentroid, glm::mat3& outInertia) {
    double vol = 0;
    glm::dvec3 c(0);
    glm::dmat3 cov(0.0);
    for (int f = 0; f < hull.faces.size(); ++f) {
        // Each face is cut into a fan of triangles around its first vertex a. A face 0-1-2-3 gives
        // (0,1,2) and (0,2,3); the loop stops at the edge that returns to a.
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        glm::dvec3 a(FromBt(hull.vertices[first->getSourceVertex()]));
        const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
        while (e->getTargetVertex() != first->getSourceVertex()) {
            glm::dvec3 b(FromBt(hull.vertices[e->getSourceVertex()]));
            glm::dvec3 d(FromBt(hull.vertices[e->getTargetVertex()]));
            // The volume is signed: faces turned towards the origin subtract what the far ones add
            // in excess, so the hull need not contain the origin.
            double v = glm::dot(a, glm::cross(b, d)) / 6.0;
            vol += v;
            c += v * (a + b + d) / 4.0;
            glm::dvec3 sum = a + b + d;
            // Second moments of a tetrahedron whose fourth corner is the origin, which adds
            // nothing to the sums.
            cov += (v / 20.0) * (glm::outerProduct(a, a) + glm::outerProduct(b, b) + glm::outerProduct(d, d) +
                                 glm::outerProduct(sum, sum));
            e = e->getNextEdgeOfFace();
        }
    }
    // Written as a negated comparison so that a NaN volume is rejected along with a flat hull.
    if (!(std::fabs(vol) > 1e-12)) return false;
    // Must come before the sign flip below: c and vol carry the same sign here, so the quotient is
    // right for either winding.
    c /= vol;
    if (vol < 0) {  // faces wound the other way round
        vol = -vol;
        cov = -cov;
    }
    // Moves the second moments from the origin to the centroid (parallel axis theorem).
    glm::dmat3 cc = cov - vol * glm::outerProduct(c, c);
    double tr = cc[0][0] + cc[1][1] + cc[2][2];
    // Inertia is the trace minus the second moments: diagonal moments (1, 2, 3) have trace 6 and
    // give 5, 4, 3.
    glm::dmat3 inertia = glm::dmat3(tr) - cc;
    outVolume = float(vol);
    outCentroid = Vec3(c);
    outInertia = glm::mat3(inertia / vol);
    return true;
}

}  // namespace

bool MeshCollider::BuildShape(ShapeBuild& out) const {
    const std::string& name = GetGameObject()->Name();
    if (!mesh_ || mesh_->VertexCount() == 0) {
        Log::ErrorF("MeshCollider on \"{}\": no mesh or an empty mesh; the collider is left out", name);
        return false;
    }
    // Signed, unlike the other shapes' sizes: vertices have to be mirrored along with the object.
    Vec3 s = GetTransform()->LossyScale();
    const auto& pos = mesh_->Positions();
    if (convex) {
        std::vector<float> pts;
        pts.reserve(pos.size() * 3);
        for (const Vec3& p : pos) {
            Vec3 q = p * s;
            pts.insert(pts.end(), {q.x, q.y, q.z});
        }
        btConvexHullComputer hull;
        // A shrink of 0 gives the true hull. Mass properties, extents and debug points come from
        // this one, not from the shrunk copy used for contacts.
        hull.compute(pts.data(), 3 * sizeof(float), int(pos.size()), 0, 0);
        if (hull.vertices.size() < 4 || !HullMassProperties(hull, out.volume, out.centroid, out.inertiaPerMass)) {
            Log::ErrorF("MeshCollider on \"{}\": the mesh's convex hull has no volume; the collider is left out", name);
            return false;
        }
        hullVertices_.clear();
        Vec3 mn(1e30f), mx(-1e30f);
        for (int i = 0; i < hull.vertices.size(); ++i) {
            Vec3 v = FromBt(hull.vertices[i]);
            hullVertices_.push_back(v);
            mn = glm::min(mn, v);
            mx = glm::max(mx, v);
        }
        // Shrink by the margin so that the rounded hull Bullet collides with keeps the true size.
        float margin = float(MarginFor(0.5f * std::min({mx.x - mn.x, mx.y - mn.y, mx.z - mn.z})));
        // A second, tighter cap for hulls: a smallest half extent of 0.03 gives 0.006, and from
        // 0.05 upwards the margin is 0.01.
        margin = std::min(margin, 0.01f);
        btConvexHullComputer shrunk;
        // The shrink is also limited to a quarter of the hull's inner radius, so the returned
        // amount can be less than asked. That amount has to become the shape's margin, or the
        // surface would not return to its true place.
        btScalar used = shrunk.compute(pts.data(), 3 * sizeof(float), int(pos.size()), margin, 0.25f);
        // If shrinking fails or leaves too few points for a solid, the full hull is used with a
        // token margin.
        const btConvexHullComputer& src = (used > 0 && shrunk.vertices.size() >= 4) ? shrunk : hull;
        auto shape = std::make_unique<btConvexHullShape>();
        // Passing false skips updating the local box for each point; recalcLocalAabb then does it
        // once.
        for (int i = 0; i < src.vertices.size(); ++i) shape->addPoint(src.vertices[i], false);
        shape->recalcLocalAabb();
        shape->setMargin(&src == &shrunk ? used : btScalar(0.001));
        out.shape = std::move(shape);
        out.debug.type = DebugShape::Type::ConvexHull;
        out.debug.vertices = hullVertices_;
        return true;
    }
    int triangles = mesh_->TriangleCount();
    if (triangles == 0) {
        Log::ErrorF("MeshCollider on \"{}\": the mesh has no triangles; the collider is left out", name);
        return false;
    }
    out.meshVertices.reserve(pos.size() * 3);
    for (const Vec3& p : pos) {
        Vec3 q = p * s;
        out.meshVertices.insert(out.meshVertices.end(), {btScalar(q.x), btScalar(q.y), btScalar(q.z)});
    }
    for (int sm = 0; sm < mesh_->SubMeshCount(); ++sm)
        for (Mesh::Index i : mesh_->Indices(sm)) {
            // Bullet reads vertices by index without a check, so a bad index must stop the build
            // here.
            if (i >= pos.size()) {
                Log::ErrorF("MeshCollider on \"{}\": a triangle index is out of range; the collider is left out", name);
                return false;
            }
            out.meshIndices.push_back(int(i));
        }
    // The array keeps raw pointers into meshIndices and meshVertices, and the shape keeps one to
    // the array. All three must outlive the shape, and neither vector may grow after this.
    out.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
        int(out.meshIndices.size() / 3), out.meshIndices.data(), int(3 * sizeof(int)), int(pos.size()),
        out.meshVertices.data(), int(3 * sizeof(btScalar)));
    out.shape = std::make_unique<btBvhTriangleMeshShape>(out.meshInterface.get(), true);
    // This path sets no volume, centroid or inertia, since a triangle surface need not enclose
    // anything.
    out.concave = true;
    out.debug.type = DebugShape::Type::TriangleMesh;
    for (size_t i = 0; i < pos.size(); ++i) out.debug.vertices.push_back(pos[i] * s);
    out.debug.indices = out.meshIndices;
    return true;
}

}  // namespace engine
