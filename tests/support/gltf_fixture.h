// Small glTF 2.0 files that the tests write themselves: plain JSON with the
// binary data in a base64 data URI, built up from quads, nodes and
// animation samplers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Builds a glTF document piece by piece: each adding call stores a finished JSON fragment in a
// list, and the calls that describe an object return its position there, which is the index other
// glTF objects refer to it by. Geometry, indices and animation keys go through View into one
// shared byte buffer, with an accessor describing each block. Json then joins the fragments and
// embeds that buffer or names it by URI. Indices are written as given, without a check that they
// exist, and strings go in unescaped, so names must not contain quotes or backslashes.
class GltfFixture {
public:
    // An accessor over floats (componentType 5126) of `type` (SCALAR, VEC2,
    // VEC3, VEC4); min and max are written for POSITION accessors.
    int Floats(const std::vector<float>& values, const std::string& type, int count, bool withBounds = false)
    {
        // The size is in bytes, at 4 per float. `count` is in elements, not floats, and is not
        // checked: 12 floats as VEC3 need a count of 4.
        const int view = View(values.data(), values.size() * 4);
        std::string a = "{\"bufferView\":" + std::to_string(view) +
                        ",\"componentType\":5126,\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"";
        if (withBounds) {
            // Bounds are gathered per component by i % 3, so they only suit VEC3 data. A quad
            // around (0, 0) with s = 1 gives min [-1,-1,0] and max [1,1,0].
            float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
            for (size_t i = 0; i < values.size(); ++i) {
                lo[i % 3] = std::min(lo[i % 3], values[i]);
                hi[i % 3] = std::max(hi[i % 3], values[i]);
            }
            a += ",\"min\":[" + Num(lo[0]) + "," + Num(lo[1]) + "," + Num(lo[2]) + "],\"max\":[" + Num(hi[0]) + "," +
                 Num(hi[1]) + "," + Num(hi[2]) + "]";
        }
        accessors_.push_back(a + "}");
        return static_cast<int>(accessors_.size()) - 1;
    }
    int Indices(const std::vector<uint16_t>& values)
    {
        // Component type 5123 is unsigned short, hence 2 bytes per index. An odd count leaves the
        // buffer off a 4-byte boundary, which the next View call pads.
        const int view = View(values.data(), values.size() * 2);
        accessors_.push_back("{\"bufferView\":" + std::to_string(view) + ",\"componentType\":5123,\"count\":" +
                             std::to_string(values.size()) + ",\"type\":\"SCALAR\"}");
        return static_cast<int>(accessors_.size()) - 1;
    }
    // A quad in z = 0 around (cx, cy), half side s, facing +z, v counted
    // from the top as glTF does (the top left corner has texture (0, 0)).
    int Quad(float cx, float cy, float s, int material, const std::string& name = "quad")
    {
        // Corners run bottom left, bottom right, top right, top left: counter-clockwise seen from
        // +z, which glTF takes as the front face. The texture coordinates below follow the same
        // order.
        const int p = Floats({cx - s, cy - s, 0, cx + s, cy - s, 0, cx + s, cy + s, 0, cx - s, cy + s, 0}, "VEC3", 4,
                             true);
        const int n = Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 4);
        const int t = Floats({0, 1, 1, 1, 1, 0, 0, 0}, "VEC2", 4);
        // Both triangles share the diagonal from corner 0 to corner 2 and keep the
        // counter-clockwise order.
        const int i = Indices({0, 1, 2, 0, 2, 3});
        meshes_.push_back("{\"name\":\"" + name +
                          "\",\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(p) +
                          ",\"NORMAL\":" + std::to_string(n) + ",\"TEXCOORD_0\":" + std::to_string(t) +
                          "},\"indices\":" + std::to_string(i) + ",\"material\":" + std::to_string(material) + "}]}");
        return static_cast<int>(meshes_.size()) - 1;
    }
    // A material that shows its colour (and texture) as it is: emissive, so
    // light cannot change it.
    int Material(float r, float g, float b, int texture = -1)
    {
        // metallicFactor is written out because glTF's default is 1, fully metallic.
        std::string m = "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[" + Num(r) + "," + Num(g) + "," + Num(b) +
                        ",1],\"metallicFactor\":0";
        // Index 0 is a valid texture, so only a negative value means none.
        if (texture >= 0) m += ",\"baseColorTexture\":{\"index\":" + std::to_string(texture) + "}";
        materials_.push_back(m + "},\"emissiveFactor\":[" + Num(r) + "," + Num(g) + "," + Num(b) + "]}");
        return static_cast<int>(materials_.size()) - 1;
    }
    int Texture(const std::vector<uint8_t>& png)
    {
        // Each call adds one image and one texture, so both lists stay the same length and a
        // texture's source equals its own index.
        images_.push_back("{\"uri\":\"data:image/png;base64," + Base64(png.data(), png.size()) + "\"}");
        textures_.push_back("{\"source\":" + std::to_string(images_.size() - 1) + "}");
        return static_cast<int>(textures_.size()) - 1;
    }
    // A node; `extra` adds fields ("\"mesh\":0", "\"translation\":[...]").
    int Node(const std::string& name, const std::string& extra)
    {
        nodes_.push_back("{\"name\":\"" + name + "\"" + (extra.empty() ? "" : "," + extra) + "}");
        return static_cast<int>(nodes_.size()) - 1;
    }
    int Camera(float yfov, float aspect, float znear, float zfar)
    {
        cameras_.push_back("{\"type\":\"perspective\",\"perspective\":{\"yfov\":" + Num(yfov) + ",\"aspectRatio\":" +
                           Num(aspect) + ",\"znear\":" + Num(znear) + ",\"zfar\":" + Num(zfar) + "}}");
        return static_cast<int>(cameras_.size()) - 1;
    }
    // One channel of the file's one animation: key times in seconds and
    // the values (3 or 4 per key), with LINEAR, STEP or CUBICSPLINE.
    void Channel(int node, const std::string& path, const std::vector<float>& times, const std::vector<float>& values,
                 const std::string& interpolation)
    {
        const int input = Floats(times, "SCALAR", static_cast<int>(times.size()));
        const bool rotation = path == "rotation";
        // The count comes from the values, not the times: 8 rotation floats make 2 VEC4 entries.
        // CUBICSPLINE needs three entries per key (in-tangent, value, out-tangent), and this gives
        // the right count for it too.
        const int output = Floats(values, rotation ? "VEC4" : "VEC3",
                                  static_cast<int>(values.size() / (rotation ? 4 : 3)));
        samplers_.push_back("{\"input\":" + std::to_string(input) + ",\"output\":" + std::to_string(output) +
                            ",\"interpolation\":\"" + interpolation + "\"}");
        // Refers to the sampler pushed just above, so channel i uses sampler i.
        channels_.push_back("{\"sampler\":" + std::to_string(samplers_.size() - 1) +
                            ",\"target\":{\"node\":" + std::to_string(node) + ",\"path\":\"" + path + "\"}}");
    }
    // The whole file; every node is at the scene's top level. With a
    // `bufferUri` the binary data is named as that file instead (written
    // by the caller from Buffer()).
    std::string Json(const std::string& bufferUri = "") const
    {
        std::string top;
        for (size_t i = 0; i < nodes_.size(); ++i) top += (i ? "," : "") + std::to_string(i);
        // The outer object stays open here. Each later part starts with its own comma, and the
        // brace that closes it comes with "buffers" at the end.
        std::string j = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[" + top + "]}]";
        j += List("nodes", nodes_) + List("meshes", meshes_) + List("materials", materials_) +
             List("textures", textures_) + List("images", images_) + List("cameras", cameras_) +
             List("accessors", accessors_);
        // Left out when there are no channels, since glTF does not allow empty arrays for them.
        if (!channels_.empty()) {
            j += ",\"animations\":[{" + std::string("\"channels\":[") + Join(channels_) + "],\"samplers\":[" +
                 Join(samplers_) + "]}]";
        }
        std::string views;
        for (size_t i = 0; i < views_.size(); ++i) views += (i ? "," : "") + views_[i];
        j += ",\"bufferViews\":[" + views + "]";
        const std::string uri = bufferUri.empty()
                                    ? "data:application/octet-stream;base64," + Base64(buffer_.data(), buffer_.size())
                                    : bufferUri;
        // byteLength is the unencoded size, whichever form the URI takes.
        j += ",\"buffers\":[{\"byteLength\":" + std::to_string(buffer_.size()) + ",\"uri\":\"" + uri + "\"}]}";
        return j;
    }
    // A reference to the live buffer: take its bytes after the last adding call, so that they
    // match the offsets and length Json writes.
    const std::vector<uint8_t>& Buffer() const { return buffer_; }

    static std::string Num(float v)
    {
        // Nine significant digits are enough to read back exactly the same float, and the longest
        // such text fits easily in 32 characters.
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", v);
        return text;
    }

private:
    int View(const void* data, size_t size)
    {
        while (buffer_.size() % 4 != 0) buffer_.push_back(0);
        // Taken after the padding, so every view starts on a multiple of 4, as float accessors
        // require. After a 6-byte index block, the next view begins at 8.
        const size_t offset = buffer_.size();
        buffer_.resize(offset + size);
        std::memcpy(buffer_.data() + offset, data, size);
        views_.push_back("{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                         ",\"byteLength\":" + std::to_string(size) + "}");
        return static_cast<int>(views_.size()) - 1;
    }
    static std::string Join(const std::vector<std::string>& items)
    {
        std::string out;
        for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
        return out;
    }
    static std::string List(const std::string& name, const std::vector<std::string>& items)
    {
        // An empty list yields no text at all, not even the key. Otherwise the leading comma
        // attaches it to what Json has already written.
        return items.empty() ? "" : ",\"" + name + "\":[" + Join(items) + "]";
    }
    static std::string Base64(const uint8_t* data, size_t size)
    {
        static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (size_t i = 0; i < size; i += 3) {
            // Packs up to three bytes into 24 bits, with zeros for those past the end, then cuts
            // them into four 6-bit digits. A single last byte 77 gives digits 19 and 16, then two
            // '=' signs: "TQ==".
            const uint32_t n = static_cast<uint32_t>(data[i]) << 16 | (i + 1 < size ? data[i + 1] << 8 : 0) |
                               (i + 2 < size ? data[i + 2] : 0);
            out += kDigits[n >> 18 & 63];
            out += kDigits[n >> 12 & 63];
            out += i + 1 < size ? kDigits[n >> 6 & 63] : '=';
            out += i + 2 < size ? kDigits[n & 63] : '=';
        }
        return out;
    }

    std::vector<uint8_t> buffer_;
    std::vector<std::string> views_, accessors_, meshes_, materials_, textures_, images_, nodes_, cameras_, samplers_,
        channels_;
};
