/*
 * Counts presented frames and remembers whether the input panel is up.
 */
#include "host/HeadlessBackend.h"

void HeadlessBackend::Present(const Surface&, const Region&) { ++m_frames; }

void HeadlessBackend::SipChanged(bool up, const CRect&) { m_sipUp = up; }
