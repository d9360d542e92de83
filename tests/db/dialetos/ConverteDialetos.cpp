// The converter's side of the dialect check: reads the captured statements (files of JSON
// lines, tests/support/CapturaComandos.h) and writes, one JSON object per line, each distinct
// statement with the text each database kind receives:
//
//   ["text"]          sent to Firebird as written for the kind the program is set to: the
//                     other kinds receive what the database layer makes of it (ConverteSQL);
//   ["KIND", "text"]  written for that kind only: it receives what the layer makes of it for
//                     that kind, and no other kind receives it (INTERBASE: Firebird DDL, which
//                     Firebird itself ran).
//
// Output keys: "origem" (the kind of a text written for one kind, "" otherwise), "INTERBASE"
// (the captured text), one key per kind the text goes to, "DB2_SO_PRECOS" (the converter
// changed nothing for DB2 but the price columns) and "dialeto" (see below).
//
// A statement that is exactly a text of the Firebird dialect (TDialetoBanco: a row limit,
// a sequence, a catalogue query, the session query, a query that holds its rows, a savepoint
// set or undone) was written by
// the dialect for Firebird only; the other kinds receive that dialect's own text, so that text
// is what is converted for them ("dialeto" names the routine). A row limit counts as the dialect's only in its exact
// form: "FIRST n" in capitals right after the statement's SELECT. So do the pieces the dialect
// writes into a statement: the clock plus minutes and the date and date-time literals, in the
// Firebird dialect's exact words (no module writes them by hand). The creation of an object of
// the program's list (ObjetosPrograma.h) is the dialect's too: each kind gets its own text of it.

#include "app/DialetoBanco.h"
#include "db/ConverteSQL.h"
#include "db/ObjetosPrograma.h"
#include "db/SubstituiPreco.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

// The pieces of a statement the Firebird dialect wrote (the clock plus minutes, date and
// date-time literals), each put in the kind's own words; sRotina gets the names of those found.
QString Fragmentos(const QString& sTexto, const TDialetoBanco& d, QString& sRotina)
{
  static const QRegularExpression reMinutos(QStringLiteral(R"(dateadd\(minute,(-?\d+),CURRENT_TIMESTAMP\))"));
  static const QRegularExpression reData(QStringLiteral(R"(CAST\('(\d{4}-\d{2}-\d{2})' AS DATE\))"));
  static const QRegularExpression reDataHora(
      QStringLiteral(R"(CAST\('(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})' AS TIMESTAMP\))"));
  QString s = sTexto;
  QStringList lRotinas;
  const auto Troca = [&](const QRegularExpression& re, const char* sNome,
                         const std::function<QString(const QString&)>& fDoTipo) {
    QString sNovo;
    qsizetype iDe = 0;
    for (const QRegularExpressionMatch& m : re.globalMatch(s)) {
      sNovo += s.mid(iDe, m.capturedStart() - iDe) + fDoTipo(m.captured(1));
      iDe = m.capturedEnd();
    }
    if (iDe == 0)
      return;
    s = sNovo + s.mid(iDe);
    lRotinas << QLatin1String(sNome);
  };
  Troca(reMinutos, "DataHoraAtualMaisMinutos", [&](const QString& n) { return d.DataHoraAtualMaisMinutos(n.toInt()); });
  Troca(reData, "DataPSql", [&](const QString& t) { return d.DataPSql(QDate::fromString(t, u"yyyy-MM-dd"_qs)); });
  Troca(reDataHora, "DataHoraPSql",
        [&](const QString& t) { return d.DataHoraPSql(QDateTime::fromString(t, u"yyyy-MM-dd HH:mm:ss"_qs)); });
  if (!lRotinas.isEmpty())
    sRotina += (sRotina.isEmpty() ? QString() : u", "_qs) + lRotinas.join(u", "_qs);
  return s;
}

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
  if (sTexto == fb.ComandoTamanhoTexto()) {
    sRotina = QStringLiteral("ComandoTamanhoTexto");
    return d.ComandoTamanhoTexto();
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
  static const QRegularExpression reBloqueio(QStringLiteral(R"(^select (.+) from (\w+) where (.+) with lock$)"),
                                             QRegularExpression::DotMatchesEverythingOption);
  if (const QRegularExpressionMatch m = reBloqueio.match(sTexto); m.hasMatch()) {
    if (fb.ConsultaComBloqueio(m.captured(1), m.captured(2), m.captured(3)) == sTexto) {
      sRotina = QStringLiteral("ConsultaComBloqueio");
      return d.ConsultaComBloqueio(m.captured(1), m.captured(2), m.captured(3));
    }
  }
  static const QRegularExpression reSavepoint(QStringLiteral(R"(^(?:SAVEPOINT|ROLLBACK TO SAVEPOINT) (\w+)$)"));
  if (const QRegularExpressionMatch m = reSavepoint.match(sTexto); m.hasMatch()) {
    if (fb.AbreSavepoint(m.captured(1)) == sTexto) {
      sRotina = QStringLiteral("AbreSavepoint");
      return d.AbreSavepoint(m.captured(1));
    }
    if (fb.DesfazSavepoint(m.captured(1)) == sTexto) {
      sRotina = QStringLiteral("DesfazSavepoint");
      return d.DesfazSavepoint(m.captured(1));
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
      const QJsonArray a = QJsonDocument::fromJson(linha).array();
      const bool bDoTipo = a.size() == 2;
      if ((a.size() != 1 && !bDoTipo) || !a.last().isString() || !a.first().isString()) {
        std::fprintf(stderr, "%s: a line is not a captured statement\n", argv[i]);
        return 2;
      }
      const QString sOrigem = bDoTipo ? a.at(0).toString() : QString();
      const QString sTexto = a.last().toString();
      if (bDoTipo && !QStringList{u"INTERBASE"_qs, u"ORACLE"_qs, u"SQLSERVER"_qs, u"DB2"_qs}.contains(sOrigem)) {
        std::fprintf(stderr, "%s: unknown database kind %s\n", argv[i], qPrintable(sOrigem));
        return 2;
      }
      if (vistos.contains(sOrigem + u'\n' + sTexto))
        continue;
      vistos.insert(sOrigem + u'\n' + sTexto);
      QJsonObject o{{QStringLiteral("origem"), sOrigem}, {QStringLiteral("INTERBASE"), sTexto}};
      QString sRotina;
      for (const char* sBanco : {"ORACLE", "SQLSERVER", "DB2"}) {
        const QString sTipo = QLatin1String(sBanco);
        if (bDoTipo && sTipo != sOrigem)
          continue;
        const TDialetoBanco& d = TDialetoBanco::DoTipo(sTipo);
        QString sDoTipo = sTexto;
        if (!bDoTipo) {
          sDoTipo = TextoDoTipo(sTexto, d, sRotina);
          sDoTipo = Fragmentos(sDoTipo, d, sRotina);
        }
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
