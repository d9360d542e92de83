#pragma once
// The round trip of a public sample through the reader and the writer of its layout:
//   m1 = read(x), t1 = write(m1), m2 = read(t1), t2 = write(m2).
// "read" is XMLParaNota followed by what the readers leave to the suite and the test takes from
// the document itself: idDest, indFinal, indPres, the zone of the dates and the generation
// switches of a reform document. The models are compared as DescreveNota lines, less the fields
// that do not come back by design (each listed with why).

#include "fiscal/model/NotaFiscalEletronica.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

// A field that does not come back: the model lines whose path matches sPadrao.
struct TCampoDeIda
{
  const char* sPadrao;
  const char* sMotivo;
};

struct TIdaEVolta
{
  QString sOriginal; // x
  QString sT1, sT2;
  QString sErro1, sErro2;
  bool bOk1 = false, bOk2 = false;
  QStringList M1, M2; // m1 after the write (the writer's corrections included), m2
};

// Reads the text (layout found by the serializer) and completes the model with what the readers
// leave to the suite, taken from the same text.
void LeAmostra(const QString& sTexto, TNotaFiscalEletronica& Nota);

TIdaEVolta FazIdaEVolta(const QString& sTexto);

// The lines of the description whose path matches none of the patterns.
QStringList SemCamposDeIda(const QStringList& Linhas, const std::vector<TCampoDeIda>& Campos);

// The lines that differ between two descriptions, "-" from the first, "+" from the second.
QString DiferencaLinhas(const QStringList& A, const QStringList& B);

// Text of a file of the fixtures folder.
QString TextoFixture(const QString& sRelativo);
