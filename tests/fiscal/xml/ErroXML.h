#pragma once
// The message of the node layer's error, for the XML tests.

#include "fiscal/xml/XMLNode.h"

#include <QString>

// Runs the call and returns the message of the EXMLDocError it raised ("" when none).
template <class F>
QString ErroXML(F f)
{
  try {
    f();
  } catch (const EXMLDocError& e) {
    return e.Mensagem();
  }
  return {};
}
