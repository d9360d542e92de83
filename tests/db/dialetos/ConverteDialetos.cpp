// The converter's side of the dialect check: reads the statements captured while the module
// suites ran on Firebird (files of JSON lines, one array holding the text per line) and writes,
// one JSON object per line, each distinct statement with what the converter makes of it for the
// other database kinds.
//
// A statement that is exactly a text of the Firebird dialect (TDialetoBanco: a row limit,
// a sequence, a catalogue query, the session query) was written by the dialect for Firebird
// only; the other kinds receive that dialect's own text, so that text is what is converted for
// them ("dialeto" names the routine). A row limit counts as the dialect's only in its exact
// form: "FIRST n" in capitals right after the statement's SELECT. The creation of an object of
// the program's list (ObjetosPrograma.h) is the dialect's too: each kind gets its own text of it.

#include "app/DialetoBanco.h"
#include "db/ConverteSQL.h"
#include "db/ObjetosPrograma.h"
#include "db/SubstituiPreco.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <cstdio>

namespace {

// The kind's text of a statement the Firebird dialect wrote (sRotina: which routine), or the
// statement itself when the dialect did not write it.
QString TextoDoTipo(const QString& sTexto, const TDialetoBanco& d, QString& sRotina)
{
  const TDialetoBanco& fb = TDialetoBanco::DoTipo(QStringLiteral("INTERBASE"));
  sRotina.clear();
  if (sTexto == fb.ComandoChavePrimaria()) {
    sRotina = QStringLiteral("ComandoChavePrimaria");
    return d.ComandoChavePrimaria();
  }
  if (sTexto == fb.ComandoColunas()) {
    sRotina = QStringLiteral("ComandoColunas");
    return d.ComandoColunas();
  }
  if (sTexto == fb.ConsultaIdSessao()) {
    sRotina = QStringLiteral("ConsultaIdSessao");
    return d.ConsultaIdSessao();
  }
  if (sTexto == fb.ComandoSequencia()) {
    sRotina = QStringLiteral("ComandoSequencia");
    return d.ComandoSequencia();
  }
  if (sTexto == fb.ComandoIndices()) {
    sRotina = QStringLiteral("ComandoIndices");
    return d.ComandoIndices();
  }
  // The creation of an object of the program's list (a sequence by the value its text starts at).
  static const QRegularExpression reInicio(QStringLiteral(R"(^CREATE SEQUENCE \w+ START WITH (-?\d+)$)"));
  const QRegularExpressionMatch mInicio = reInicio.match(sTexto);
  const qint64 iPrimeiro = mInicio.hasMatch() ? mInicio.captured(1).toLongLong() + 1 : 1;
  for (const TObjetoPrograma& obj : ObjetosPrograma())
    if (ComandoDoObjeto(obj, fb, iPrimeiro) == sTexto) {
      sRotina = QStringLiteral("ComandoDoObjeto");
      return ComandoDoObjeto(obj, d, iPrimeiro);
    }
  static const QRegularExpression reSequencia(QStringLiteral(R"(^SELECT GEN_ID\((\w+), (\d+)\) FROM RDB\$DATABASE$)"));
  if (const QRegularExpressionMatch m = reSequencia.match(sTexto); m.hasMatch()) {
    const qint64 iPassos = m.captured(2).toLongLong();
    if (iPassos == 1 && fb.ProximoValorSequencia(m.captured(1)) == sTexto) {
      sRotina = QStringLiteral("ProximoValorSequencia");
      return d.ProximoValorSequencia(m.captured(1));
    }
    if (fb.AvancaSequencia(m.captured(1), iPassos) == sTexto) {
      sRotina = QStringLiteral("AvancaSequencia");
      return d.AvancaSequencia(m.captured(1), iPassos);
    }
  }
  static const QRegularExpression reLimite(QStringLiteral(R"(^([sS][eE][lL][eE][cC][tT]) FIRST (\d+)(\s.*)$)"),
                                           QRegularExpression::DotMatchesEverythingOption);
  if (const QRegularExpressionMatch m = reLimite.match(sTexto); m.hasMatch()) {
    const QString sConsulta = m.captured(1) + m.captured(3);
    const int iLinhas = m.captured(2).toInt();
    if (fb.PrimeirasLinhas(sConsulta, iLinhas) == sTexto) {
      sRotina = QStringLiteral("PrimeirasLinhas");
      return d.PrimeirasLinhas(sConsulta, iLinhas);
    }
  }
  return sTexto;
}

} // namespace

int main(int argc, char** argv)
{
  QSet<QString> vistos;
  QTextStream saida(stdout);
  for (int i = 1; i < argc; ++i) {
    QFile arquivo(QString::fromLocal8Bit(argv[i]));
    if (!arquivo.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 2;
    }
    while (!arquivo.atEnd()) {
      const QByteArray linha = arquivo.readLine().trimmed();
      if (linha.isEmpty())
        continue;
      const QJsonDocument doc = QJsonDocument::fromJson(linha);
      if (!doc.isArray() || !doc.array().at(0).isString()) {
        std::fprintf(stderr, "%s: a line is not a captured statement\n", argv[i]);
        return 2;
      }
      const QString sTexto = doc.array().at(0).toString();
      if (vistos.contains(sTexto))
        continue;
      vistos.insert(sTexto);
      QJsonObject o{{QStringLiteral("INTERBASE"), sTexto}};
      QString sRotina;
      for (const char* sBanco : {"ORACLE", "SQLSERVER", "DB2"}) {
        const QString sTipo = QLatin1String(sBanco);
        const QString sDoTipo = TextoDoTipo(sTexto, TDialetoBanco::DoTipo(sTipo), sRotina);
        const QString sConvertido = ConverteSQL(sDoTipo, sTipo, 1, true);
        o.insert(sTipo, sConvertido);
        // The converter's rule for DB2: nothing but the price columns is rewritten.
        if (sTipo == u"DB2")
          o.insert(QStringLiteral("DB2_SO_PRECOS"), sConvertido == SubstituiPrecoItem(sDoTipo, 1, true));
      }
      if (!sRotina.isEmpty())
        o.insert(QStringLiteral("dialeto"), sRotina);
      saida << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) << '\n';
    }
  }
  return 0;
}
