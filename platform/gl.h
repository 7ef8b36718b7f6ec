// The GL the engine draws with: include this instead of <GL/gl.h> and <GL/glu.h>. Built
// without GROBULANT_GL_LAYER (Windows) it is exactly those headers. Built with it (Linux, the
// browser), every GL 1.x name of gl_es_entries.h goes through glEntry, which on Linux holds the
// desktop GL's own functions until a context is made with glesLayer set; from then on, and in
// the browser from the start, it holds the layer's, which draw them on OpenGL ES 3 (gl_es.h).
// No file that includes this knows which it runs on.
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#ifdef GROBULANT_GL_LAYER
#include "platform/gl_es.h"

#define glAlphaFunc glEntry.glAlphaFunc
#define glBegin glEntry.glBegin
#define glBindTexture glEntry.glBindTexture
#define glBlendFunc glEntry.glBlendFunc
#define glCallList glEntry.glCallList
#define glClear glEntry.glClear
#define glClearColor glEntry.glClearColor
#define glClearDepth glEntry.glClearDepth
#define glColor3f glEntry.glColor3f
#define glColor4f glEntry.glColor4f
#define glColor4fv glEntry.glColor4fv
#define glColorMask glEntry.glColorMask
#define glColorPointer glEntry.glColorPointer
#define glCopyTexSubImage2D glEntry.glCopyTexSubImage2D
#define glCullFace glEntry.glCullFace
#define glDeleteLists glEntry.glDeleteLists
#define glDeleteTextures glEntry.glDeleteTextures
#define glDepthFunc glEntry.glDepthFunc
#define glDepthMask glEntry.glDepthMask
#define glDisable glEntry.glDisable
#define glDisableClientState glEntry.glDisableClientState
#define glDrawArrays glEntry.glDrawArrays
#define glDrawElements glEntry.glDrawElements
#define glEnable glEntry.glEnable
#define glEnableClientState glEntry.glEnableClientState
#define glEnd glEntry.glEnd
#define glEndList glEntry.glEndList
#define glFinish glEntry.glFinish
#define glFlush glEntry.glFlush
#define glFogf glEntry.glFogf
#define glFogfv glEntry.glFogfv
#define glFogi glEntry.glFogi
#define glFrontFace glEntry.glFrontFace
#define glGenLists glEntry.glGenLists
#define glGenTextures glEntry.glGenTextures
#define glGetBooleanv glEntry.glGetBooleanv
#define glGetError glEntry.glGetError
#define glGetFloatv glEntry.glGetFloatv
#define glGetIntegerv glEntry.glGetIntegerv
#define glGetLightfv glEntry.glGetLightfv
#define glGetMaterialfv glEntry.glGetMaterialfv
#define glGetString glEntry.glGetString
#define glGetTexEnviv glEntry.glGetTexEnviv
#define glGetTexGenfv glEntry.glGetTexGenfv
#define glGetTexGeniv glEntry.glGetTexGeniv
#define glGetTexImage glEntry.glGetTexImage
#define glGetTexLevelParameteriv glEntry.glGetTexLevelParameteriv
#define glGetTexParameteriv glEntry.glGetTexParameteriv
#define glHint glEntry.glHint
#define glIsEnabled glEntry.glIsEnabled
#define glIsTexture glEntry.glIsTexture
#define glLightf glEntry.glLightf
#define glLightfv glEntry.glLightfv
#define glLineWidth glEntry.glLineWidth
#define glLoadIdentity glEntry.glLoadIdentity
#define glLoadMatrixf glEntry.glLoadMatrixf
#define glMaterialf glEntry.glMaterialf
#define glMaterialfv glEntry.glMaterialfv
#define glMatrixMode glEntry.glMatrixMode
#define glMultMatrixf glEntry.glMultMatrixf
#define glNewList glEntry.glNewList
#define glNormal3f glEntry.glNormal3f
#define glNormal3fv glEntry.glNormal3fv
#define glNormalPointer glEntry.glNormalPointer
#define glOrtho glEntry.glOrtho
#define glPixelStorei glEntry.glPixelStorei
#define glPolygonMode glEntry.glPolygonMode
#define glPopAttrib glEntry.glPopAttrib
#define glPopClientAttrib glEntry.glPopClientAttrib
#define glPopMatrix glEntry.glPopMatrix
#define glPushAttrib glEntry.glPushAttrib
#define glPushClientAttrib glEntry.glPushClientAttrib
#define glPushMatrix glEntry.glPushMatrix
#define glReadBuffer glEntry.glReadBuffer
#define glReadPixels glEntry.glReadPixels
#define glRectf glEntry.glRectf
#define glRotatef glEntry.glRotatef
#define glScalef glEntry.glScalef
#define glScissor glEntry.glScissor
#define glShadeModel glEntry.glShadeModel
#define glStencilFunc glEntry.glStencilFunc
#define glStencilOp glEntry.glStencilOp
#define glTexCoord2f glEntry.glTexCoord2f
#define glTexCoordPointer glEntry.glTexCoordPointer
#define glTexEnvf glEntry.glTexEnvf
#define glTexEnvfv glEntry.glTexEnvfv
#define glTexEnvi glEntry.glTexEnvi
#define glTexGenfv glEntry.glTexGenfv
#define glTexGeni glEntry.glTexGeni
#define glTexImage2D glEntry.glTexImage2D
#define glTexParameteri glEntry.glTexParameteri
#define glTexSubImage2D glEntry.glTexSubImage2D
#define glTranslatef glEntry.glTranslatef
#define glVertex2f glEntry.glVertex2f
#define glVertex3f glEntry.glVertex3f
#define glVertex3fv glEntry.glVertex3fv
#define glVertexPointer glEntry.glVertexPointer
#define glViewport glEntry.glViewport
#define gluLookAt glEntry.gluLookAt
#define gluOrtho2D glEntry.gluOrtho2D
#define gluPerspective glEntry.gluPerspective
#endif
