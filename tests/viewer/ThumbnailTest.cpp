// The plate's thumbnail drawn on the CPU against the same picture drawn by
// the view's OpenGL context: the same models from the same camera in the
// same light, to within the edges of their triangles.
#include "ViewerFixture.h"
#include "common/BinaryStl.h"
#include "common/Shots.h"

#include "viewer/PlatePicture.h"

#include <QFile>
#include <array>
#include <cmath>
#include <functional>

namespace {

// A UV sphere of radius r around (cx, cy, cz), outward and counter-clockwise.
bool writeSphereStl(const QString& path, double r, double cx, double cy, double cz, int slices, int stacks)
{
    std::vector<binarystl::Triangle> triangles;
    auto at = [&](int i, int j) {
        const double theta = M_PI * j / stacks, phi = 2 * M_PI * i / slices;
        return binarystl::Corner {float(cx + r * std::sin(theta) * std::cos(phi)),
                                  float(cy + r * std::sin(theta) * std::sin(phi)), float(cz + r * std::cos(theta))};
    };
    for (int j = 0; j < stacks; ++j) {
        for (int i = 0; i < slices; ++i) {
            const binarystl::Corner a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            if (j > 0)
                triangles.push_back({a, b, d});
            if (j < stacks - 1)
                triangles.push_back({b, c, d});
        }
    }
    return binarystl::write(path, triangles);
}

struct Difference {
    int coveredA = 0, coveredB = 0;
    int coverageDiffers = 0; // drawn in one, background in the other
    int colourDiffers = 0;   // drawn in both, a channel more than 2 apart
    int largest = 0;         // largest channel difference where both are drawn
};

Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            const bool inP = qAlpha(p) > 0, inQ = qAlpha(q) > 0;
            d.coveredA += inP;
            d.coveredB += inQ;
            if (inP != inQ) {
                ++d.coverageDiffers;
                continue;
            }
            if (!inP)
                continue;
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            d.largest = std::max(d.largest, most);
            d.colourDiffers += most > 2;
        }
    }
    return d;
}

struct ThumbnailTest : ViewerTest {
    // Reads a fresh STL file as one model placed with its box centre at (x, y) on the plate.
    VboVolume* loadAt(const QString& path, double x, double y)
    {
        std::vector<zoltVolume> read;
        ModelIO io;
        EXPECT_TRUE(io.loadModel(path.toUtf8().constData(), read));
        if (read.size() != 1)
            return nullptr;
        host.storage.volumes.push_back(std::move(read.at(0)));
        host.storage.volumes.back().init();
        viewer->selectVolume(int(host.storage.volumes.size()) - 1);
        VboVolume* v = viewer->getSelectedVolume();
        v->getFrame().setPosition(qglviewer::Vec(-1000, -1000, 0));
        viewer->OnPlatform();
        v->getFrame().setPosition(qglviewer::Vec(x, y, v->getFrame().position().z));
        return v;
    }
};

struct PictureCase {
    const char* name;
    std::function<VboVolume*(ThumbnailTest&)> model;
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

class DrawnPicture : public ThumbnailTest, public ::testing::WithParamInterface<PictureCase> {};

// The selected model's picture is still drawn by OpenGL, from the same
// camera: the two pictures cover the same pixels in the same colours.
TEST_P(DrawnPicture, IsTheOpenGlPictureOfTheSameModel)
{
    VboVolume* v = GetParam().model(*this);
    ASSERT_NE(v, nullptr);
    viewer->selectVolume(int(host.storage.volumes.size()) - 1);
    render();
    const QImage gl = viewer->saveThumbnail_SelectedVolume();
    const QImage cpu = PlatePicture({v}, viewer->defaultColor(), 250, 250).draw();
    ASSERT_EQ(cpu.size(), gl.size());
    testsupport::saveShot(gl, QString("%1_gl").arg(GetParam().name), "thumbnail");
    testsupport::saveShot(cpu, QString("%1_cpu").arg(GetParam().name), "thumbnail");
    const Difference d = compare(gl, cpu);
    EXPECT_GT(d.coveredA, 250 * 250 / 20) << "the OpenGL picture shows little of the model";
    EXPECT_GT(d.coveredB, 250 * 250 / 20) << "the drawn picture is (nearly) blank";
    // Only pixels on the edges of triangles may tell the two apart.
    EXPECT_LE(d.coverageDiffers, d.coveredA / 100) << "covered " << d.coveredA << " and " << d.coveredB;
    EXPECT_LE(d.colourDiffers, d.coveredA / 100) << "largest difference " << d.largest;
}

INSTANTIATE_TEST_SUITE_P(
    Models, DrawnPicture,
    ::testing::Values(
        PictureCase{"Cube", [](ThumbnailTest& t) { return t.viewer->getVolume(t.addCube(20, 105, 100)); }},
        PictureCase{"TurnedL",
                    [](ThumbnailTest& t) {
                        VboVolume* v = t.viewer->getVolume(
                            t.addModel({{0, 0, 0, 10, 30, 40}, {10, 0, 0, 30, 10, 8}}, 100, 100));
                        v->rotate(30, 0, 0, 1);
                        v->rotate(20, 1, 0, 0);
                        return v;
                    }},
        PictureCase{"Sphere",
                    [](ThumbnailTest& t) {
                        const QString path = t.dir.filePath("sphere.stl");
                        EXPECT_TRUE(writeSphereStl(path, 15, 0, 0, 15, 64, 32));
                        return t.loadAt(path, 60, 150);
                    }},
        PictureCase{"ScaledFlatSlab", [](ThumbnailTest& t) {
                        VboVolume* v = t.viewer->getVolume(t.addCube(10, 105, 100));
                        v->setScale(6.0, 3.0, 0.5);
                        return v;
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// The plate's picture looks at the plate from the front and above: a box's
// top shows above its front, which faces the light more, and the models keep
// their places left and right. Framed on the plate, not the bed.
TEST_F(ThumbnailTest, ThePlateIsSeenFromTheFrontAndAbove)
{
    addModel({{0, 0, 0, 20, 20, 60}}, 40, 100);  // tall, on the left
    addModel({{0, 0, 0, 20, 20, 10}}, 170, 100); // low, on the right
    const QImage picture = viewer->platePicture().draw();
    ASSERT_EQ(picture.size(), QSize(PlatePicture::kWidth, PlatePicture::kHeight));
    testsupport::saveShot(picture, "front_above", "thumbnail");
    auto covered = [&](int x, int y) { return qAlpha(picture.pixel(x, y)) > 0; };
    // Covered pixels of each half, and the tall box's middle column.
    int left = 0, right = 0, leftX = 0, leftCount = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (!covered(x, y))
                continue;
            (x < picture.width() / 2 ? left : right)++;
            if (x < picture.width() / 2) {
                leftX += x;
                ++leftCount;
            }
        }
    }
    ASSERT_GT(right, 100) << "the low box is missing from the right";
    EXPECT_GT(left, 3 * right) << "the tall box is not on the left";
    ASSERT_GT(leftCount, 0);
    const int column = leftX / leftCount;
    int top = -1, bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        if (covered(column, y)) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    ASSERT_GT(bottom - top, 20);
    // The top face is lit at a slant, the front face nearly head on.
    const int topFace = qRed(picture.pixel(column, top + 2));
    const int frontFace = qRed(picture.pixel(column, bottom - 2));
    EXPECT_GT(topFace, 255 / 5 + 20) << "the top face is not lit";
    EXPECT_GT(frontFace, topFace + 40) << "the front face does not face the light more than the top";
    EXPECT_LT(bottom - top, picture.height()) << "the tall box does not fit the picture";
    EXPECT_GT(bottom - top, picture.height() / 4) << "the picture is not framed on the plate";
}

} // namespace
