/*
 * Defines Engine::Handle in a header, so each source file calling it can instantiate it.
 */
#pragma once

#include <exception>

#include "engine/engine.h"

namespace vellumar {

template <typename Body>
void Engine::Handle(Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        ReportError(error);
    }
}

}  // namespace vellumar
