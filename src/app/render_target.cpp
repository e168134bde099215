// The offscreen picture and the final pass: a framebuffer object, a blit
// when the picture is copied as it is, a textured quad through the contrast
// shader otherwise.
#include "app/render_target.h"

#include "app/contrast_curve.h"
#include "platform/platform_window.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// The entry points beyond OpenGL 1.1 that the target and the shader need.
struct TargetProcs {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
    PFNGLACTIVETEXTUREPROC activeTexture = nullptr;
    PFNGLCREATESHADERPROC createShader = nullptr;
    PFNGLSHADERSOURCEPROC shaderSource = nullptr;
    PFNGLCOMPILESHADERPROC compileShader = nullptr;
    PFNGLGETSHADERIVPROC getShaderiv = nullptr;
    PFNGLDELETESHADERPROC deleteShader = nullptr;
    PFNGLCREATEPROGRAMPROC createProgram = nullptr;
    PFNGLATTACHSHADERPROC attachShader = nullptr;
    PFNGLLINKPROGRAMPROC linkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC getProgramiv = nullptr;
    PFNGLDELETEPROGRAMPROC deleteProgram = nullptr;
    PFNGLUSEPROGRAMPROC useProgram = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC getUniformLocation = nullptr;
    PFNGLUNIFORM1IPROC uniform1i = nullptr;

    // A null pointer means the lookup found no such function. The group is all or nothing:
    // CreateRenderTarget gives up when one is missing, so code holding a target may call these
    // without checking.
    bool HasFramebuffers() const
    {
        return genFramebuffers && deleteFramebuffers && bindFramebuffer && framebufferTexture2D && genRenderbuffers &&
               deleteRenderbuffers && bindRenderbuffer && renderbufferStorage && framebufferRenderbuffer &&
               checkFramebufferStatus && blitFramebuffer;
    }
    // Tested apart from the framebuffer group, so a driver lacking shaders still gets a target and
    // loses contrast alone.
    bool HasShaders() const
    {
        return activeTexture && createShader && shaderSource && compileShader && getShaderiv && deleteShader &&
               createProgram && attachShader && linkProgram && getProgramiv && deleteProgram && useProgram &&
               getUniformLocation && uniform1i;
    }
};

template <typename Proc>
void Find(Proc* proc, const char* name)
{
    // The driver hands out a plain address; every GL loader converts it so.
    *proc = reinterpret_cast<Proc>(GlProcAddress(name));
}

TargetProcs LoadProcs()
{
    TargetProcs p;
    Find(&p.genFramebuffers, "glGenFramebuffers");
    Find(&p.deleteFramebuffers, "glDeleteFramebuffers");
    Find(&p.bindFramebuffer, "glBindFramebuffer");
    Find(&p.framebufferTexture2D, "glFramebufferTexture2D");
    Find(&p.genRenderbuffers, "glGenRenderbuffers");
    Find(&p.deleteRenderbuffers, "glDeleteRenderbuffers");
    Find(&p.bindRenderbuffer, "glBindRenderbuffer");
    Find(&p.renderbufferStorage, "glRenderbufferStorage");
    Find(&p.framebufferRenderbuffer, "glFramebufferRenderbuffer");
    Find(&p.checkFramebufferStatus, "glCheckFramebufferStatus");
    Find(&p.blitFramebuffer, "glBlitFramebuffer");
    Find(&p.activeTexture, "glActiveTexture");
    Find(&p.createShader, "glCreateShader");
    Find(&p.shaderSource, "glShaderSource");
    Find(&p.compileShader, "glCompileShader");
    Find(&p.getShaderiv, "glGetShaderiv");
    Find(&p.deleteShader, "glDeleteShader");
    Find(&p.createProgram, "glCreateProgram");
    Find(&p.attachShader, "glAttachShader");
    Find(&p.linkProgram, "glLinkProgram");
    Find(&p.getProgramiv, "glGetProgramiv");
    Find(&p.deleteProgram, "glDeleteProgram");
    Find(&p.useProgram, "glUseProgram");
    Find(&p.getUniformLocation, "glGetUniformLocation");
    Find(&p.uniform1i, "glUniform1i");
    return p;
}

// Clip-space quad straight from the vertices: no matrix is touched.
const char kVertexShader[] = R"(#version 110
void main()
{
    gl_Position = gl_Vertex;
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
)";

// Each channel's byte b is looked up at the centre of texel b of the curve.
const char kContrastShader[] = R"(#version 110
uniform sampler2D picture;
uniform sampler1D curve;
vec3 Lookup(vec3 c)
{
    vec3 at = c * (255.0 / 256.0) + 0.5 / 256.0;
    return vec3(texture1D(curve, at.r).r, texture1D(curve, at.g).r, texture1D(curve, at.b).r);
}
void main()
{
    gl_FragColor = vec4(Lookup(texture2D(picture, gl_TexCoord[0].st).rgb), 1.0);
}
)";

// Owns the GL objects of the offscreen picture. An object name of 0 means not made, which lets
// Release clear up a target that was only partly built. The entry points are kept here too, so
// they last as long as the objects they manage.
struct Target {
    TargetProcs gl;
    GLuint framebuffer = 0;
    GLuint colour = 0; // texture
    GLuint depth = 0;  // renderbuffer
    int32_t width = 0;
    int32_t height = 0;
    GLuint curve = 0; // 1-D texture of the contrast curve
    GLuint program = 0;
    bool contrast = false;
};

Target* target = nullptr;

// Gives 0 on failure, a name GL never hands to a shader, so MakeContrast can test for it. The
// caller deletes a shader that did compile.
GLuint Compile(const TargetProcs& gl, GLenum kind, const char* source)
{
    const GLuint shader = gl.createShader(kind);
    gl.shaderSource(shader, 1, &source, nullptr);
    gl.compileShader(shader);
    GLint ok = GL_FALSE;
    gl.getShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        gl.deleteShader(shader);
        return 0;
    }
    return shader;
}

// The contrast program and its curve, made on first use; false when the
// driver cannot have them.
bool MakeContrast(Target& t)
{
    // `program` is stored last, so when it is set the curve texture exists as well. After a
    // failure it is still 0 and the next request tries again from the start.
    if (t.program != 0) return true;
    if (!t.gl.HasShaders()) return false;
    const GLuint vertex = Compile(t.gl, GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = Compile(t.gl, GL_FRAGMENT_SHADER, kContrastShader);
    GLuint program = 0;
    if (vertex != 0 && fragment != 0) {
        program = t.gl.createProgram();
        t.gl.attachShader(program, vertex);
        t.gl.attachShader(program, fragment);
        t.gl.linkProgram(program);
        GLint ok = GL_FALSE;
        t.gl.getProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            t.gl.deleteProgram(program);
            program = 0;
        }
    }
    // Attached shaders live on with the program.
    if (vertex != 0) t.gl.deleteShader(vertex);
    if (fragment != 0) t.gl.deleteShader(fragment);
    if (program == 0) return false;

    // Uniforms go to the program in use, so it is made current for a moment and the former one put
    // back. A sampler uniform takes a texture unit's index, not a texture name: 0 for the picture
    // and 1 for the curve, the units DrawContrastQuad binds. The values stay with the program, so
    // setting them once is enough.
    GLint boundProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &boundProgram);
    t.gl.useProgram(program);
    t.gl.uniform1i(t.gl.getUniformLocation(program, "picture"), 0);
    t.gl.uniform1i(t.gl.getUniformLocation(program, "curve"), 1);
    t.gl.useProgram(static_cast<GLuint>(boundProgram));

    const ContrastCurve curve = BuildContrastCurve();
    // Two stacks are needed: the texture binding is server state, while the unpack settings are
    // client state that glPushAttrib does not cover.
    glPushAttrib(GL_TEXTURE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glGenTextures(1, &t.curve);
    glBindTexture(GL_TEXTURE_1D, t.curve);
    // Nearest keeps each entry exact, with no blending between neighbours. The default minifying
    // filter also expects mipmaps, and with none uploaded the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_LUMINANCE8, 256, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, curve.data());
    glPopClientAttrib();
    glPopAttrib();
    t.program = program;
    return true;
}

// Needs the context that made the objects to be current. Handles a target at whatever stage it
// reached, skipping names that are 0, but does not free the Target itself.
void Release(Target& t)
{
    if (t.program != 0) t.gl.deleteProgram(t.program);
    if (t.curve != 0) glDeleteTextures(1, &t.curve);
    if (t.framebuffer != 0) {
        // Puts the window's framebuffer back, so drawing after a failed or destroyed target goes
        // to the window.
        t.gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        t.gl.deleteFramebuffers(1, &t.framebuffer);
    }
    if (t.depth != 0) t.gl.deleteRenderbuffers(1, &t.depth);
    if (t.colour != 0) glDeleteTextures(1, &t.colour);
}

// The picture through the contrast shader onto the viewport's rectangle.
void DrawContrastQuad(const Target& t, const PictureRect& rect)
{
    // The quad spans clip space from -1 to 1, so the viewport alone places it: with x 240 and
    // width 1440, -1 lands on 240 and 1 on 1680.
    glViewport(rect.x, rect.y, rect.width, rect.height);
    // State left by the scene could discard the quad's fragments, blend them or draw mere
    // outlines. These settings are not put back here: that relies on the attribute push in
    // DrawFinalPass. The scissor test and colour mask were already dealt with by ClearBars.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    t.gl.activeTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_1D, t.curve);
    t.gl.activeTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.colour);

    // The attribute stack does not hold the current program, so it is saved and restored by hand.
    GLint boundProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &boundProgram);
    t.gl.useProgram(t.program);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    t.gl.useProgram(static_cast<GLuint>(boundProgram));
}

// The window outside the picture cleared to black, bar by bar under the
// scissor: the picture's own area is written once, by the copy, which on a
// software rasteriser is what the pass costs. Leaves the scissor test off
// (the blit obeys it); the caller has saved the state.
void ClearBars(const PictureRect& rect, int32_t drawableWidth, int32_t drawableHeight)
{
    // A 640 x 480 picture in a 1920 x 1080 window has the rectangle (240, 0, 1440, 1080): the bars
    // below and above have height 0, the left one covers x 0 to 240 and the right one 1680 to
    // 1920. For an all-zero rectangle the bar above is the whole window, so everything is cleared.
    const int32_t top = rect.y + rect.height;
    const int32_t right = rect.x + rect.width;
    const PictureRect bars[4] = {
        {0, 0, drawableWidth, rect.y},                       // below
        {0, top, drawableWidth, drawableHeight - top},       // above
        {0, rect.y, rect.x, rect.height},                    // left
        {right, rect.y, drawableWidth - right, rect.height}, // right
    };
    glClearColor(0, 0, 0, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    for (const PictureRect& bar : bars) {
        if (bar.width <= 0 || bar.height <= 0) continue;
        glScissor(bar.x, bar.y, bar.width, bar.height);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

} // namespace

PictureRect FitPicture(int32_t pictureWidth, int32_t pictureHeight, int32_t drawableWidth, int32_t drawableHeight)
{
    PictureRect rect;
    if (pictureWidth <= 0 || pictureHeight <= 0 || drawableWidth <= 0 || drawableHeight <= 0) return rect;
    // Compared in 64 bits: dw / pw <= dh / ph means the width limits.
    const int64_t pw = pictureWidth;
    const int64_t ph = pictureHeight;
    const int64_t dw = drawableWidth;
    const int64_t dh = drawableHeight;
    // Cross-multiplied, so no division loses precision. For 640 x 480 in 1000 x 1000, 1000 * 480 =
    // 480000 is at most 1000 * 640 = 640000, so the width fills the window. For the same picture
    // in 1920 x 1080, 921600 exceeds 691200 and the height fills it, giving a width of 1440.
    if (dw * ph <= dh * pw) {
        rect.width = drawableWidth;
        // Adding half the divisor before dividing rounds to nearest: 1000 * 480 / 640 becomes
        // (960000 + 640) / 1280 = 750. The result cannot exceed the drawable's height, since the
        // exact quotient does not.
        rect.height = static_cast<int32_t>((dw * ph * 2 + pw) / (pw * 2)); // rounded
    } else {
        rect.height = drawableHeight;
        rect.width = static_cast<int32_t>((dh * pw * 2 + ph) / (ph * 2));
    }
    rect.x = (drawableWidth - rect.width) / 2;
    rect.y = (drawableHeight - rect.height) / 2;
    return rect;
}

bool CreateRenderTarget(int32_t width, int32_t height)
{
    // There is one target at a time. The old one goes first, so a failure further on leaves none
    // at all.
    DestroyRenderTarget();
    auto* t = new Target;
    t->gl = LoadProcs();
    if (!t->gl.HasFramebuffers() || width <= 0 || height <= 0) {
        delete t;
        return false;
    }
    t->width = width;
    t->height = height;

    glPushAttrib(GL_TEXTURE_BIT);
    glGenTextures(1, &t->colour);
    glBindTexture(GL_TEXTURE_2D, t->colour);
    // DrawContrastQuad samples through these filters when the picture is scaled. The default
    // minifying filter expects mipmaps, which this texture does not have.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glPopAttrib();

    t->gl.genRenderbuffers(1, &t->depth);
    t->gl.bindRenderbuffer(GL_RENDERBUFFER, t->depth);
    t->gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    t->gl.bindRenderbuffer(GL_RENDERBUFFER, 0);

    t->gl.genFramebuffers(1, &t->framebuffer);
    t->gl.bindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
    t->gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->colour, 0);
    t->gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t->depth);
    if (t->gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Release(*t);
        delete t;
        return false;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, width, height);
    target = t;
    return true;
}

// Takes the contrast setting with it: a target made later starts with contrast off and without a
// program. The context must be current.
void DestroyRenderTarget()
{
    if (target == nullptr) return;
    Release(*target);
    delete target;
    target = nullptr;
}

bool HasRenderTarget()
{
    return target != nullptr;
}

void BindRenderTarget()
{
    if (target != nullptr) target->gl.bindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
}

bool SetPictureContrast(bool on)
{
    if (!on) {
        if (target != nullptr) target->contrast = false;
        return true;
    }
    if (target == nullptr || !MakeContrast(*target)) return false;
    target->contrast = true;
    return true;
}

bool PictureContrast()
{
    return target != nullptr && target->contrast;
}

void DrawFinalPass(int32_t drawableWidth, int32_t drawableHeight)
{
    if (target == nullptr) return;
    Target& t = *target;
    const PictureRect rect = FitPicture(t.width, t.height, drawableWidth, drawableHeight);

    // Pushed and popped with the target bound: the draw and read buffers
    // saved are the target's, and belong to it when they come back. The
    // window's own framebuffer keeps the back buffer it always draws to.
    // (Saving every group costs a fraction of a microsecond; naming only the
    // few the pass touches saves nothing measurable.)
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // Binds both drawing and reading to the window. The framebuffer binding is not in the
    // attribute stack, so it is put back by hand at the end.
    t.gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    ClearBars(rect, drawableWidth, drawableHeight);
    if (rect.width > 0 && rect.height > 0) {
        if (t.contrast) {
            DrawContrastQuad(t, rect);
        } else {
            // Moves reading alone to the target; drawing stays on the window, which makes the blit
            // go from one to the other.
            t.gl.bindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffer);
            const bool same = rect.width == t.width && rect.height == t.height;
            t.gl.blitFramebuffer(0, 0, t.width, t.height, rect.x, rect.y, rect.x + rect.width, rect.y + rect.height,
                                 GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
        }
    }
    t.gl.bindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glPopAttrib();
}

// `rgb` must have room for width * height * 3 bytes. The target, when there is one, must be the
// framebuffer bound for reading, as CreateRenderTarget and DrawFinalPass leave it.
void ReadPicturePixels(int32_t width, int32_t height, uint8_t* rgb)
{
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows are packed without padding: 5 pixels take 15 bytes, where GL's default alignment of 4
    // would step to 16 and overrun a tight buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    // The read buffer is not client state, so this choice outlasts the call.
    glReadBuffer(target != nullptr ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glPopClientAttrib();
}
