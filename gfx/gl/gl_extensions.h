#pragma once
// The process-wide record of what the OpenGL driver offers: one flag per extension token
// we ask about, one pointer per entry point we load.
// glext.h defines every GL token name as a macro, so a flag is named after its token with
// the "GL_" prefix dropped (ARB_multitexture for "GL_ARB_multitexture"); WGL tokens keep
// their "WGL_" prefix.
//
// Start-up order (see extension_report.h): load() sets every flag from the extension string
// (the 3D one also from the context's version: never from an entry point, since GLX answers
// every name with one) and loads the entry points of the flags that are set; the report is built from those
// flags, so it shows what the driver lists; then dropExtensionsWithoutEntryPoints() clears
// every flag whose entry points did not all arrive, so that a set flag always means its
// entry points can be called.
//
// There is no WGL on Linux. Every WGL-string query answers from the GL string, as on a
// driver without WGL_EXT_extensions_string (see isWglSupported), so the WGL rows and their
// entry points stay false and null unless the GL string itself lists them.

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/wgl_prototypes.h"

// PPL_GL_PROCS_<flag>(X) lists the entry points of one row as X(type, name), in load order.

// Rows without entry points of their own. On Linux that includes WGL_EXT_extensions_string,
// whose wglGetExtensionsStringARB is never asked for (see isWglSupported).
#define PPL_GL_PROCS_WGL_EXT_extensions_string(X)
#define PPL_GL_PROCS_ARB_texture_cube_map(X)
#define PPL_GL_PROCS_ARB_texture_env_crossbar(X)
#define PPL_GL_PROCS_ARB_texture_env_add(X)
#define PPL_GL_PROCS_ARB_texture_env_combine(X)
#define PPL_GL_PROCS_ARB_texture_env_dot3(X)
#define PPL_GL_PROCS_EXT_texture_env_dot3(X)
#define PPL_GL_PROCS_EXT_packed_pixels(X)
#define PPL_GL_PROCS_EXT_texture_compression_s3tc(X)
#define PPL_GL_PROCS_EXT_texture_edge_clamp(X)
#define PPL_GL_PROCS_EXT_texture_lod_bias(X)
#define PPL_GL_PROCS_EXT_texture_filter_anisotropic(X)
#define PPL_GL_PROCS_EXT_stencil_wrap(X)
#define PPL_GL_PROCS_ATI_texture_mirror_once(X)
#define PPL_GL_PROCS_ATIX_texture_env_route(X)
#define PPL_GL_PROCS_ATIX_texture_env_combine3(X)
#define PPL_GL_PROCS_NV_texture_env_combine4(X)
#define PPL_GL_PROCS_SGIS_generate_mipmap(X)
#define PPL_GL_PROCS_EXT_blend_minmax(X)

#define PPL_GL_PROCS_ARB_multitexture(X) \
    X(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB)        \
    X(PFNGLMULTITEXCOORD2FARBPROC, glMultiTexCoord2fARB)    \
    X(PFNGLMULTITEXCOORD2FVARBPROC, glMultiTexCoord2fvARB)  \
    X(PFNGLMULTITEXCOORD3FARBPROC, glMultiTexCoord3fARB)    \
    X(PFNGLMULTITEXCOORD3FVARBPROC, glMultiTexCoord3fvARB)

#define PPL_GL_PROCS_ATI_pn_triangles(X) \
    X(PFNGLPNTRIANGLESIATIPROC, glPNTrianglesiATI)  \
    X(PFNGLPNTRIANGLESFATIPROC, glPNTrianglesfATI)

#define PPL_GL_PROCS_ATI_envmap_bumpmap(X) \
    X(PFNGLTEXBUMPPARAMETERIVATIPROC, glTexBumpParameterivATI)        \
    X(PFNGLTEXBUMPPARAMETERFVATIPROC, glTexBumpParameterfvATI)        \
    X(PFNGLGETTEXBUMPPARAMETERIVATIPROC, glGetTexBumpParameterivATI)  \
    X(PFNGLGETTEXBUMPPARAMETERFVATIPROC, glGetTexBumpParameterfvATI)

#define PPL_GL_PROCS_ATI_vertex_array_object(X) \
    X(PFNGLNEWOBJECTBUFFERATIPROC, glNewObjectBufferATI)                  \
    X(PFNGLISOBJECTBUFFERATIPROC, glIsObjectBufferATI)                    \
    X(PFNGLUPDATEOBJECTBUFFERATIPROC, glUpdateObjectBufferATI)            \
    X(PFNGLGETOBJECTBUFFERFVATIPROC, glGetObjectBufferfvATI)              \
    X(PFNGLGETOBJECTBUFFERIVATIPROC, glGetObjectBufferivATI)              \
    X(PFNGLDELETEOBJECTBUFFERATIPROC, glDeleteObjectBufferATI)            \
    X(PFNGLARRAYOBJECTATIPROC, glArrayObjectATI)                          \
    X(PFNGLGETARRAYOBJECTFVATIPROC, glGetArrayObjectfvATI)                \
    X(PFNGLGETARRAYOBJECTIVATIPROC, glGetArrayObjectivATI)                \
    X(PFNGLVARIANTARRAYOBJECTATIPROC, glVariantArrayObjectATI)            \
    X(PFNGLGETVARIANTARRAYOBJECTFVATIPROC, glGetVariantArrayObjectfvATI)  \
    X(PFNGLGETVARIANTARRAYOBJECTIVATIPROC, glGetVariantArrayObjectivATI)

#define PPL_GL_PROCS_ATI_element_array(X) \
    X(PFNGLELEMENTPOINTERATIPROC, glElementPointerATI)                \
    X(PFNGLDRAWELEMENTARRAYATIPROC, glDrawElementArrayATI)            \
    X(PFNGLDRAWRANGEELEMENTARRAYATIPROC, glDrawRangeElementArrayATI)

#define PPL_GL_PROCS_NV_vertex_array_range(X) \
    X(PFNGLFLUSHVERTEXARRAYRANGENVPROC, glFlushVertexArrayRangeNV)  \
    X(PFNGLVERTEXARRAYRANGENVPROC, glVertexArrayRangeNV)            \
    X(PFNWGLALLOCATEMEMORYNVPROC, wglAllocateMemoryNV)              \
    X(PFNWGLFREEMEMORYNVPROC, wglFreeMemoryNV)

#define PPL_GL_PROCS_ATI_fragment_shader(X) \
    X(PFNGLGENFRAGMENTSHADERSATIPROC, glGenFragmentShadersATI)                \
    X(PFNGLBINDFRAGMENTSHADERATIPROC, glBindFragmentShaderATI)                \
    X(PFNGLDELETEFRAGMENTSHADERATIPROC, glDeleteFragmentShaderATI)            \
    X(PFNGLBEGINFRAGMENTSHADERATIPROC, glBeginFragmentShaderATI)              \
    X(PFNGLENDFRAGMENTSHADERATIPROC, glEndFragmentShaderATI)                  \
    X(PFNGLPASSTEXCOORDATIPROC, glPassTexCoordATI)                            \
    X(PFNGLSAMPLEMAPATIPROC, glSampleMapATI)                                  \
    X(PFNGLCOLORFRAGMENTOP1ATIPROC, glColorFragmentOp1ATI)                    \
    X(PFNGLCOLORFRAGMENTOP2ATIPROC, glColorFragmentOp2ATI)                    \
    X(PFNGLCOLORFRAGMENTOP3ATIPROC, glColorFragmentOp3ATI)                    \
    X(PFNGLALPHAFRAGMENTOP1ATIPROC, glAlphaFragmentOp1ATI)                    \
    X(PFNGLALPHAFRAGMENTOP2ATIPROC, glAlphaFragmentOp2ATI)                    \
    X(PFNGLALPHAFRAGMENTOP3ATIPROC, glAlphaFragmentOp3ATI)                    \
    X(PFNGLSETFRAGMENTSHADERCONSTANTATIPROC, glSetFragmentShaderConstantATI)

#define PPL_GL_PROCS_NV_register_combiners(X) \
    X(PFNGLCOMBINERPARAMETERFVNVPROC, glCombinerParameterfvNV)                            \
    X(PFNGLCOMBINERPARAMETERFNVPROC, glCombinerParameterfNV)                              \
    X(PFNGLCOMBINERPARAMETERIVNVPROC, glCombinerParameterivNV)                            \
    X(PFNGLCOMBINERPARAMETERINVPROC, glCombinerParameteriNV)                              \
    X(PFNGLCOMBINERINPUTNVPROC, glCombinerInputNV)                                        \
    X(PFNGLCOMBINEROUTPUTNVPROC, glCombinerOutputNV)                                      \
    X(PFNGLFINALCOMBINERINPUTNVPROC, glFinalCombinerInputNV)                              \
    X(PFNGLGETCOMBINERINPUTPARAMETERFVNVPROC, glGetCombinerInputParameterfvNV)            \
    X(PFNGLGETCOMBINERINPUTPARAMETERIVNVPROC, glGetCombinerInputParameterivNV)            \
    X(PFNGLGETCOMBINEROUTPUTPARAMETERFVNVPROC, glGetCombinerOutputParameterfvNV)          \
    X(PFNGLGETCOMBINEROUTPUTPARAMETERIVNVPROC, glGetCombinerOutputParameterivNV)          \
    X(PFNGLGETFINALCOMBINERINPUTPARAMETERFVNVPROC, glGetFinalCombinerInputParameterfvNV)  \
    X(PFNGLGETFINALCOMBINERINPUTPARAMETERIVNVPROC, glGetFinalCombinerInputParameterivNV)

#define PPL_GL_PROCS_ARB_vertex_blend(X) \
    X(PFNGLWEIGHTBVARBPROC, glWeightbvARB)            \
    X(PFNGLWEIGHTSVARBPROC, glWeightsvARB)            \
    X(PFNGLWEIGHTIVARBPROC, glWeightivARB)            \
    X(PFNGLWEIGHTFVARBPROC, glWeightfvARB)            \
    X(PFNGLWEIGHTDVARBPROC, glWeightdvARB)            \
    X(PFNGLWEIGHTUBVARBPROC, glWeightubvARB)          \
    X(PFNGLWEIGHTUSVARBPROC, glWeightusvARB)          \
    X(PFNGLWEIGHTUIVARBPROC, glWeightuivARB)          \
    X(PFNGLWEIGHTPOINTERARBPROC, glWeightPointerARB)  \
    X(PFNGLVERTEXBLENDARBPROC, glVertexBlendARB)

#define PPL_GL_PROCS_ATI_vertex_streams(X) \
    X(PFNGLCLIENTACTIVEVERTEXSTREAMATIPROC, glClientActiveVertexStreamATI)  \
    X(PFNGLVERTEXBLENDENVIATIPROC, glVertexBlendEnviATI)                    \
    X(PFNGLVERTEXBLENDENVFATIPROC, glVertexBlendEnvfATI)                    \
    X(PFNGLVERTEXSTREAM2SATIPROC, glVertexStream2sATI)                      \
    X(PFNGLVERTEXSTREAM2SVATIPROC, glVertexStream2svATI)                    \
    X(PFNGLVERTEXSTREAM2IATIPROC, glVertexStream2iATI)                      \
    X(PFNGLVERTEXSTREAM2IVATIPROC, glVertexStream2ivATI)                    \
    X(PFNGLVERTEXSTREAM2FATIPROC, glVertexStream2fATI)                      \
    X(PFNGLVERTEXSTREAM2FVATIPROC, glVertexStream2fvATI)                    \
    X(PFNGLVERTEXSTREAM2DATIPROC, glVertexStream2dATI)                      \
    X(PFNGLVERTEXSTREAM2DVATIPROC, glVertexStream2dvATI)                    \
    X(PFNGLVERTEXSTREAM3SATIPROC, glVertexStream3sATI)                      \
    X(PFNGLVERTEXSTREAM3SVATIPROC, glVertexStream3svATI)                    \
    X(PFNGLVERTEXSTREAM3IATIPROC, glVertexStream3iATI)                      \
    X(PFNGLVERTEXSTREAM3IVATIPROC, glVertexStream3ivATI)                    \
    X(PFNGLVERTEXSTREAM3FATIPROC, glVertexStream3fATI)                      \
    X(PFNGLVERTEXSTREAM3FVATIPROC, glVertexStream3fvATI)                    \
    X(PFNGLVERTEXSTREAM3DATIPROC, glVertexStream3dATI)                      \
    X(PFNGLVERTEXSTREAM3DVATIPROC, glVertexStream3dvATI)                    \
    X(PFNGLVERTEXSTREAM4SATIPROC, glVertexStream4sATI)                      \
    X(PFNGLVERTEXSTREAM4SVATIPROC, glVertexStream4svATI)                    \
    X(PFNGLVERTEXSTREAM4IATIPROC, glVertexStream4iATI)                      \
    X(PFNGLVERTEXSTREAM4IVATIPROC, glVertexStream4ivATI)                    \
    X(PFNGLVERTEXSTREAM4FATIPROC, glVertexStream4fATI)                      \
    X(PFNGLVERTEXSTREAM4FVATIPROC, glVertexStream4fvATI)                    \
    X(PFNGLVERTEXSTREAM4DATIPROC, glVertexStream4dATI)                      \
    X(PFNGLVERTEXSTREAM4DVATIPROC, glVertexStream4dvATI)                    \
    X(PFNGLNORMALSTREAM3BATIPROC, glNormalStream3bATI)                      \
    X(PFNGLNORMALSTREAM3BVATIPROC, glNormalStream3bvATI)                    \
    X(PFNGLNORMALSTREAM3SATIPROC, glNormalStream3sATI)                      \
    X(PFNGLNORMALSTREAM3SVATIPROC, glNormalStream3svATI)                    \
    X(PFNGLNORMALSTREAM3IATIPROC, glNormalStream3iATI)                      \
    X(PFNGLNORMALSTREAM3IVATIPROC, glNormalStream3ivATI)                    \
    X(PFNGLNORMALSTREAM3FATIPROC, glNormalStream3fATI)                      \
    X(PFNGLNORMALSTREAM3FVATIPROC, glNormalStream3fvATI)                    \
    X(PFNGLNORMALSTREAM3DATIPROC, glNormalStream3dATI)                      \
    X(PFNGLNORMALSTREAM3DVATIPROC, glNormalStream3dvATI)

#define PPL_GL_PROCS_EXT_vertex_shader(X) \
    X(PFNGLBEGINVERTEXSHADEREXTPROC, glBeginVertexShaderEXT)                  \
    X(PFNGLENDVERTEXSHADEREXTPROC, glEndVertexShaderEXT)                      \
    X(PFNGLBINDVERTEXSHADEREXTPROC, glBindVertexShaderEXT)                    \
    X(PFNGLGENVERTEXSHADERSEXTPROC, glGenVertexShadersEXT)                    \
    X(PFNGLDELETEVERTEXSHADEREXTPROC, glDeleteVertexShaderEXT)                \
    X(PFNGLSHADEROP1EXTPROC, glShaderOp1EXT)                                  \
    X(PFNGLSHADEROP2EXTPROC, glShaderOp2EXT)                                  \
    X(PFNGLSHADEROP3EXTPROC, glShaderOp3EXT)                                  \
    X(PFNGLSWIZZLEEXTPROC, glSwizzleEXT)                                      \
    X(PFNGLWRITEMASKEXTPROC, glWriteMaskEXT)                                  \
    X(PFNGLINSERTCOMPONENTEXTPROC, glInsertComponentEXT)                      \
    X(PFNGLEXTRACTCOMPONENTEXTPROC, glExtractComponentEXT)                    \
    X(PFNGLGENSYMBOLSEXTPROC, glGenSymbolsEXT)                                \
    X(PFNGLSETINVARIANTEXTPROC, glSetInvariantEXT)                            \
    X(PFNGLSETLOCALCONSTANTEXTPROC, glSetLocalConstantEXT)                    \
    X(PFNGLVARIANTBVEXTPROC, glVariantbvEXT)                                  \
    X(PFNGLVARIANTSVEXTPROC, glVariantsvEXT)                                  \
    X(PFNGLVARIANTIVEXTPROC, glVariantivEXT)                                  \
    X(PFNGLVARIANTFVEXTPROC, glVariantfvEXT)                                  \
    X(PFNGLVARIANTDVEXTPROC, glVariantdvEXT)                                  \
    X(PFNGLVARIANTUBVEXTPROC, glVariantubvEXT)                                \
    X(PFNGLVARIANTUSVEXTPROC, glVariantusvEXT)                                \
    X(PFNGLVARIANTUIVEXTPROC, glVariantuivEXT)                                \
    X(PFNGLVARIANTPOINTEREXTPROC, glVariantPointerEXT)                        \
    X(PFNGLENABLEVARIANTCLIENTSTATEEXTPROC, glEnableVariantClientStateEXT)    \
    X(PFNGLDISABLEVARIANTCLIENTSTATEEXTPROC, glDisableVariantClientStateEXT)  \
    X(PFNGLBINDLIGHTPARAMETEREXTPROC, glBindLightParameterEXT)                \
    X(PFNGLBINDMATERIALPARAMETEREXTPROC, glBindMaterialParameterEXT)          \
    X(PFNGLBINDTEXGENPARAMETEREXTPROC, glBindTexGenParameterEXT)              \
    X(PFNGLBINDTEXTUREUNITPARAMETEREXTPROC, glBindTextureUnitParameterEXT)    \
    X(PFNGLBINDPARAMETEREXTPROC, glBindParameterEXT)                          \
    X(PFNGLISVARIANTENABLEDEXTPROC, glIsVariantEnabledEXT)                    \
    X(PFNGLGETVARIANTBOOLEANVEXTPROC, glGetVariantBooleanvEXT)                \
    X(PFNGLGETVARIANTINTEGERVEXTPROC, glGetVariantIntegervEXT)                \
    X(PFNGLGETVARIANTFLOATVEXTPROC, glGetVariantFloatvEXT)                    \
    X(PFNGLGETVARIANTPOINTERVEXTPROC, glGetVariantPointervEXT)                \
    X(PFNGLGETINVARIANTBOOLEANVEXTPROC, glGetInvariantBooleanvEXT)            \
    X(PFNGLGETINVARIANTINTEGERVEXTPROC, glGetInvariantIntegervEXT)            \
    X(PFNGLGETINVARIANTFLOATVEXTPROC, glGetInvariantFloatvEXT)                \
    X(PFNGLGETLOCALCONSTANTBOOLEANVEXTPROC, glGetLocalConstantBooleanvEXT)    \
    X(PFNGLGETLOCALCONSTANTINTEGERVEXTPROC, glGetLocalConstantIntegervEXT)    \
    X(PFNGLGETLOCALCONSTANTFLOATVEXTPROC, glGetLocalConstantFloatvEXT)

#define PPL_GL_PROCS_EXT_compiled_vertex_array(X) \
    X(PFNGLLOCKARRAYSEXTPROC, glLockArraysEXT)      \
    X(PFNGLUNLOCKARRAYSEXTPROC, glUnlockArraysEXT)

// One pointer for both names: glTexImage3DEXT when the token is listed, else the core
// glTexImage3D of GL 1.2 and later.
#define PPL_GL_PROCS_EXT_texture3D(X) \
    X(PFNGLTEXIMAGE3DPROC, glTexImage3D)

#define PPL_GL_PROCS_WGL_EXT_swap_control(X) \
    X(PFNWGLSWAPINTERVALEXTPROC, wglSwapIntervalEXT)

#define PPL_GL_PROCS_ARB_texture_compression(X) \
    X(PFNGLCOMPRESSEDTEXIMAGE1DARBPROC, glCompressedTexImage1DARB)        \
    X(PFNGLCOMPRESSEDTEXIMAGE2DARBPROC, glCompressedTexImage2DARB)        \
    X(PFNGLCOMPRESSEDTEXIMAGE3DARBPROC, glCompressedTexImage3DARB)        \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE1DARBPROC, glCompressedTexSubImage1DARB)  \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE2DARBPROC, glCompressedTexSubImage2DARB)  \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE3DARBPROC, glCompressedTexSubImage3DARB)  \
    X(PFNGLGETCOMPRESSEDTEXIMAGEARBPROC, glGetCompressedTexImageARB)

#define PPL_GL_PROCS_EXT_blend_func_separate(X) \
    X(PFNGLBLENDFUNCSEPARATEEXTPROC, glBlendFuncSeparateEXT)

// Also loaded for GL_EXT_blend_minmax alone, which needs it as much.
#define PPL_GL_PROCS_EXT_blend_subtract(X) \
    X(PFNGLBLENDEQUATIONEXTPROC, glBlendEquationEXT)

#define PPL_GL_PROCS_WGL_ARB_pixel_format(X) \
    X(PFNWGLGETPIXELFORMATATTRIBIVARBPROC, wglGetPixelFormatAttribivARB)  \
    X(PFNWGLGETPIXELFORMATATTRIBFVARBPROC, wglGetPixelFormatAttribfvARB)  \
    X(PFNWGLCHOOSEPIXELFORMATARBPROC, wglChoosePixelFormatARB)

#define PPL_GL_PROCS_WGL_ARB_pbuffer(X) \
    X(PFNWGLCREATEPBUFFERARBPROC, wglCreatePbufferARB)        \
    X(PFNWGLGETPBUFFERDCARBPROC, wglGetPbufferDCARB)          \
    X(PFNWGLRELEASEPBUFFERDCARBPROC, wglReleasePbufferDCARB)  \
    X(PFNWGLDESTROYPBUFFERARBPROC, wglDestroyPbufferARB)      \
    X(PFNWGLQUERYPBUFFERARBPROC, wglQueryPbufferARB)

#define PPL_GL_PROCS_WGL_ARB_make_current_read(X) \
    X(PFNWGLMAKECONTEXTCURRENTARBPROC, wglMakeContextCurrentARB)  \
    X(PFNWGLGETCURRENTREADDCARBPROC, wglGetCurrentReadDCARB)

#define PPL_GL_PROCS_WGL_ARB_render_texture(X) \
    X(PFNWGLBINDTEXIMAGEARBPROC, wglBindTexImageARB)          \
    X(PFNWGLRELEASETEXIMAGEARBPROC, wglReleaseTexImageARB)    \
    X(PFNWGLSETPBUFFERATTRIBARBPROC, wglSetPbufferAttribARB)

// The forty rows in load order: ROW(flag, token, test). A row's entry points are the
// list PPL_GL_PROCS_<flag>.
#define PPL_GL_EXTENSION_ROWS(ROW) \
    ROW(WGL_EXT_extensions_string, "WGL_EXT_extensions_string", GlString)               \
    ROW(ARB_multitexture, "GL_ARB_multitexture", GlString)                              \
    ROW(ARB_texture_cube_map, "GL_ARB_texture_cube_map", GlString)                      \
    ROW(ARB_texture_env_crossbar, "GL_ARB_texture_env_crossbar", GlString)              \
    ROW(ARB_texture_env_add, "GL_ARB_texture_env_add", GlString)                        \
    ROW(ARB_texture_env_combine, "GL_ARB_texture_env_combine", EitherCombineName)       \
    ROW(ARB_texture_env_dot3, "GL_ARB_texture_env_dot3", GlString)                      \
    ROW(EXT_texture_env_dot3, "GL_EXT_texture_env_dot3", GlString)                      \
    ROW(EXT_packed_pixels, "GL_EXT_packed_pixels", GlString)                            \
    ROW(EXT_texture_compression_s3tc, "GL_EXT_texture_compression_s3tc", S3tcEitherName) \
    ROW(EXT_texture_edge_clamp, "GL_EXT_texture_edge_clamp", GlString)                  \
    ROW(EXT_texture_lod_bias, "GL_EXT_texture_lod_bias", GlString)                      \
    ROW(EXT_texture_filter_anisotropic, "GL_EXT_texture_filter_anisotropic", GlString)  \
    ROW(EXT_stencil_wrap, "GL_EXT_stencil_wrap", GlString)                              \
    ROW(ATI_texture_mirror_once, "GL_ATI_texture_mirror_once", GlString)                \
    ROW(ATIX_texture_env_route, "GL_ATIX_texture_env_route", GlString)                  \
    ROW(ATIX_texture_env_combine3, "GL_ATIX_texture_env_combine3", GlString)            \
    ROW(NV_texture_env_combine4, "GL_NV_texture_env_combine4", GlString)                \
    ROW(SGIS_generate_mipmap, "GL_SGIS_generate_mipmap", GlString)                      \
    ROW(ATI_pn_triangles, "GL_ATI_pn_triangles", GlString)                              \
    ROW(ATI_envmap_bumpmap, "GL_ATI_envmap_bumpmap", GlString)                          \
    ROW(ATI_vertex_array_object, "GL_ATI_vertex_array_object", GlString)                \
    ROW(ATI_element_array, "GL_ATI_element_array", GlString)                            \
    ROW(NV_vertex_array_range, "GL_NV_vertex_array_range", GlString)                    \
    ROW(ATI_fragment_shader, "GL_ATI_fragment_shader", GlString)                        \
    ROW(NV_register_combiners, "GL_NV_register_combiners", GlString)                    \
    ROW(ARB_vertex_blend, "GL_ARB_vertex_blend", GlString)                              \
    ROW(ATI_vertex_streams, "GL_ATI_vertex_streams", GlString)                          \
    ROW(EXT_vertex_shader, "GL_EXT_vertex_shader", GlString)                            \
    ROW(EXT_compiled_vertex_array, "GL_EXT_compiled_vertex_array", GlString)            \
    ROW(EXT_texture3D, "GL_EXT_texture3D", Texture3DOrCore)                             \
    ROW(WGL_EXT_swap_control, "WGL_EXT_swap_control", GlString)                         \
    ROW(ARB_texture_compression, "GL_ARB_texture_compression", GlString)                \
    ROW(EXT_blend_func_separate, "GL_EXT_blend_func_separate", GlString)                \
    ROW(EXT_blend_minmax, "GL_EXT_blend_minmax", GlString)                              \
    ROW(EXT_blend_subtract, "GL_EXT_blend_subtract", SharedBlendEquation)               \
    ROW(WGL_ARB_pixel_format, "WGL_ARB_pixel_format", WglString)                        \
    ROW(WGL_ARB_pbuffer, "WGL_ARB_pbuffer", WglString)                                  \
    ROW(WGL_ARB_make_current_read, "WGL_ARB_make_current_read", WglString)              \
    ROW(WGL_ARB_render_texture, "WGL_ARB_render_texture", WglString)

// How a row's flag is decided.
enum class ExtensionTest {
    GlString,           // the token is in the GL string
    WglString,          // the token is in the WGL string
    EitherCombineName,  // "GL_EXT_texture_env_combine", else the row's ARB token
    S3tcEitherName,     // the row's token, or WebGL's GL_WEBGL_compressed_texture_s3tc
    Texture3DOrCore,    // token listed (glTexImage3DEXT), or GL_VERSION 1.2 or later (the
                        // core glTexImage3D); never a pointer alone, which GLX gives any name
    SharedBlendEquation  // glBlendEquationEXT is loaded when this or GL_EXT_blend_minmax is listed
};

class GlExtensions {
public:
#define PPL_GL_FLAG_MEMBER(flag, token, test) bool flag = false;
    PPL_GL_EXTENSION_ROWS(PPL_GL_FLAG_MEMBER)
#undef PPL_GL_FLAG_MEMBER

#define PPL_GL_ENTRY_POINT_MEMBER(type, name) type name = nullptr;
#define PPL_GL_ENTRY_POINT_MEMBERS(flag, token, test) PPL_GL_PROCS_##flag(PPL_GL_ENTRY_POINT_MEMBER)
    PPL_GL_EXTENSION_ROWS(PPL_GL_ENTRY_POINT_MEMBERS)
#undef PPL_GL_ENTRY_POINT_MEMBERS
#undef PPL_GL_ENTRY_POINT_MEMBER

    // Runs the forty rows in order with a current context; entry points come from lookup.
    void load(GlProcLookup lookup);

    // Clears every flag whose entry points are not all there (and its remaining pointers);
    // returns the tokens it cleared.
    std::vector<const char*> dropExtensionsWithoutEntryPoints();

    // Whether name is a whole token of the GL extension list. The list is fetched
    // (driverExtensionList) on the first query and kept; a name that is empty or has a space
    // in it is answered false without asking the driver.
    bool isSupported(const char* name);
    bool isWglSupported(const char* name);

private:
    // One per ExtensionTest: sets the row's flag and answers whether load() is to fetch the
    // row's entry points under their own names.
    bool decideGlString(bool& flag, const char* token, GlProcLookup lookup);
    bool decideWglString(bool& flag, const char* token, GlProcLookup lookup);
    bool decideEitherCombineName(bool& flag, const char* token, GlProcLookup lookup);
    bool decideS3tcEitherName(bool& flag, const char* token, GlProcLookup lookup);
    bool decideTexture3DOrCore(bool& flag, const char* token, GlProcLookup lookup);
    bool decideSharedBlendEquation(bool& flag, const char* token, GlProcLookup lookup);
    // Whether GL_VERSION names a version whose core has 3D textures (desktop 1.2, ES 3.0).
    bool contextHasCoreTexture3D() const;

    // A copy: the driver's string lives only as long as the context it came from.
    std::string glString_;
    bool glStringFetched_ = false;
};

// The driver's extension tokens, a space between them: glGetString(GL_EXTENSIONS), or on a
// core context (where that is an error) each glGetStringi(GL_EXTENSIONS, i). Empty without
// a context.
std::string driverExtensionList();

// The token test on its own: name occurs in list, delimited by spaces or the list's ends.
bool extensionListHasToken(std::string_view list, std::string_view name);

// One row of the table, for code that walks all of them (reports, tests).
struct GlExtensionRow {
    const char* token;
    ExtensionTest test;
    bool GlExtensions::*flag;
};

#define PPL_GL_ROW_ENTRY(flag, token, test) {token, ExtensionTest::test, &GlExtensions::flag},
inline constexpr GlExtensionRow glExtensionRows[] = {PPL_GL_EXTENSION_ROWS(PPL_GL_ROW_ENTRY)};
#undef PPL_GL_ROW_ENTRY
static_assert(std::size(glExtensionRows) == 40);

extern GlExtensions glExtensions;
