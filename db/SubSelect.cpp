#include "db/SubSelect.h"

#include "db/ConverteSQLTexto.h"

#include <QStringList>

#include <array>
#include <optional>

using namespace SqlTexto;
using namespace Qt::Literals::StringLiterals;

namespace {

// Aggregates in the order they are tested; a name already dealt with hides behind its mask
// for the rest of the pass.
constexpr std::array<QStringView, 5> aAgregados = {u"MAX", u"SUM", u"AVG", u"MIN", u"COUNT"};
constexpr std::array<QStringView, 5> aMascaras = {u"SUBSTITUIMA", u"SUBSTITUISU", u"SUBSTITUIAV", u"SUBSTITUIMI",
                                                  u"SUBSTITUICO"};
constexpr QStringView sPontoSubstituicao = u" PONTO_DE_SUBSTITUICAO ";

// Whether the argument R of an aggregate (the text after its name, trimmed) holds a sub-select.
bool ArgumentoTemSubSelect(QStringView sR)
{
  if (!sR.startsWith(u'('))
    return false;
  const qsizetype pSelect = PosSemCaixa(sR, u"SELECT");
  if (pSelect < 0)
    return false;
  const qsizetype pFecha = sR.indexOf(u')');
  if (pFecha >= 0 && pSelect < pFecha)
    return true;
  const QStringView sP = Apara(sR.left(pSelect + 1));
  return Conta(sP, u'(') - Conta(sP, u')') >= 2 && !ContemSemCaixa(sP, u"FROM");
}

// The sub-select from its SELECT up to, not including, the ")" that closes its argument.
std::optional<QString> ExtraiSubSelect(QStringView sR)
{
  const QStringView sDoSelect = sR.mid(PosSemCaixa(sR, u"SELECT"));
  qsizetype iNivel = 0;
  for (qsizetype i = 0; i < sDoSelect.size(); ++i) {
    if (sDoSelect[i] == u'(')
      ++iNivel;
    else if (sDoSelect[i] == u')' && --iNivel < 0)
      return sDoSelect.left(i).toString();
  }
  return std::nullopt;
}

// Names under which the sub-select reads its own tables: the word after each table of its
// FROM list (its alias), or the table's name when nothing follows it.
QStringList TabelaApelidos(QStringView sS)
{
  QStringList lApelidos;
  const qsizetype pFrom = PosSemCaixa(sS, u" FROM ");
  if (pFrom < 0)
    return lApelidos;
  const qsizetype pWhere = PosSemCaixa(sS, u" WHERE ", pFrom + 6);
  if (pWhere < 0)
    return lApelidos;
  QString sLista = Junta(Apara(sS.mid(pFrom + 6, pWhere - pFrom - 6)), u' ');
  while (!Apara(sLista).isEmpty()) {
    const QString sPrimeira = MaiusculaAscii(PrimeiraPalavra(sLista));
    if (sPrimeira == u"LEFT" || sPrimeira == u"RIGHT" || sPrimeira == u"INNER" || sPrimeira == u"FULL") {
      const qsizetype pJoin = PosSemCaixa(sLista, u"JOIN ");
      sLista = AparaTexto(QStringView(sLista).mid(pJoin < 0 ? sPrimeira.size() : pJoin + 5));
      sLista = TrocaPrimeiroSemCaixa(sLista, u" ON ", u" ");
      sLista = TrocaPrimeiroSemCaixa(sLista, u" ON(", u"(");
      if (const qsizetype pAbre = sLista.indexOf(u'('); pAbre >= 0) {
        const qsizetype n = TamanhoGrupoBalanceado(QStringView(sLista).mid(pAbre));
        if (n > 0)
          sLista.replace(pAbre, n, u' ');
      }
      if (Apara(sLista).isEmpty())
        break;
    }
    const QString sTabela = PrimeiraPalavra(sLista).toString();
    sLista = Junta(Apara(QStringView(sLista).mid(sTabela.size())), u' ');
    QString sApelido = sTabela;
    if (const qsizetype pVirgula = sLista.indexOf(u','); pVirgula >= 0) {
      sApelido = AparaTexto(QStringView(sLista).left(pVirgula));
      sLista = Junta(Apara(QStringView(sLista).mid(pVirgula + 1)), u' ');
    } else if (sLista.contains(u' ')) {
      const QStringView sAparada = Apara(QStringView(sLista));
      const QStringView sProxima = PrimeiraPalavra(sAparada);
      if (!sProxima.isEmpty())
        sApelido = sProxima.toString();
      sLista = AparaTexto(sAparada.mid(sProxima.size()));
      const qsizetype pFecha = sLista.indexOf(u')'), pVirg = sLista.indexOf(u',');
      if (pFecha >= 0 && pVirg >= 0)
        sLista = pFecha < pVirg ? AparaTexto(QStringView(sLista).mid(pFecha + 1)) : sLista.mid(pVirg + 1);
    }
    lApelidos << sApelido;
  }
  return lApelidos;
}

// The condition list of the sub-select: its text after the first WHERE, trimmed, plus a blank.
QString ListaCondicoes(QStringView sS)
{
  const qsizetype pWhere = PosSemCaixa(sS, u" WHERE ");
  if (pWhere < 0)
    return QString();
  return Junta(Apara(sS.mid(pWhere + 7)), u' ');
}

// The qualifier through which the sub-select reaches the enclosing query: the first one, on the
// left of a "." in its conditions, that names none of its own tables.
QString NomeExterno(QStringView sS, const QStringList& lApelidos)
{
  QString sLista = TrocaTodosSemCaixa(ListaCondicoes(sS), u" AND ", u" ");
  QStringView sResto(sLista);
  for (qsizetype pIgual = sResto.indexOf(u'='); pIgual >= 0; pIgual = sResto.indexOf(u'=')) {
    // A piece runs up to its "=" and the word after it.
    qsizetype iFim = pIgual + 1;
    while (iFim < sResto.size() && sResto[iFim].unicode() <= 32)
      ++iFim;
    const qsizetype pBranco = sResto.indexOf(u' ', iFim);
    iFim = pBranco < 0 ? sResto.size() : pBranco + 1;
    QString sColeta;
    for (const QChar c : sResto.left(iFim)) {
      if (c == u' ' || c == u'=') {
        sColeta.clear();
      } else if (c == u'.') {
        const QString sNome = AparaTexto(sColeta);
        if (!lApelidos.contains(sNome))
          return sNome;
        sColeta.clear();
      } else {
        sColeta += c;
      }
    }
    sResto = sResto.mid(iFim);
  }
  return QString();
}

// Whether the value expression aggregates (its aggregate names may be masked by now).
bool Agrega(const QString& sValor)
{
  const QString sTexto = MaiusculaAscii(QString(u' ' + sValor));
  for (const auto& aNomes : {aAgregados, aMascaras})
    for (const QStringView sNome : aNomes)
      for (const QChar cAntes : {u' ', u'('})
        if (sTexto.contains(cAntes + sNome.toString()))
          return true;
  return false;
}

// Position of sNome + "." in sTexto where it is a whole qualifier, not the end of a longer name.
qsizetype PosQualificador(QStringView sTexto, const QString& sNome)
{
  const QString sBusca = sNome + u'.';
  for (qsizetype p = sTexto.indexOf(sBusca); p >= 0; p = sTexto.indexOf(sBusca, p + 1))
    if (p == 0 || !CaractereDeNome(sTexto[p - 1]))
      return p;
  return -1;
}

struct TDerivada
{
  QString sS;        // the derived table's select
  QString sCondicao; // its join condition
};

// Moves the conditions of S that name the outer query into the join condition; the derived
// table delivers (and, when it aggregates, groups by) the inner side of each of them.
TDerivada MoveCondicoes(QString sS, const QString& sValor, const QString& sExterno, const QString& sNomeTabela)
{
  TDerivada d;
  const QString sEspacoExterno = u' ' + sExterno + u'.', sIgualExterno = u'=' + sExterno + u'.';
  const bool bAgrega = Agrega(sValor);

  const auto reescreve = [&](QString sC, QStringView sSeparador) {
    const qsizetype pIgual = sC.indexOf(u'=');
    const qsizetype pExterno = PosQualificador(sC, sExterno);
    const QString sI = AparaTexto(pIgual < pExterno ? QStringView(sC).left(pIgual) : QStringView(sC).mid(pIgual + 1));
    if (const qsizetype pPonto = sI.indexOf(u'.'); pPonto >= 0)
      sC = TrocaPrimeiroSemCaixa(sC, sI, Junta(sNomeTabela, QStringView(sI).mid(pPonto)));
    else if (sC.contains(u'=' + sI))
      sC = TrocaPrimeiroSemCaixa(sC, QString(u'=' + sI), QString(u'=' + sNomeTabela + u'.' + sI));
    else
      sC = TrocaPrimeiroSemCaixa(sC, QString(u' ' + sI), QString(u' ' + sNomeTabela + u'.' + sI));
    d.sCondicao = d.sCondicao.isEmpty() ? sC : d.sCondicao + u" and "_s + sC;

    const qsizetype pDistinct = PosSemCaixa(sS, u"DISTINCT");
    if (pDistinct >= 0 && pDistinct <= 10)
      sS = Junta(u"select distinct ", sI, u',', QStringView(sS).mid(pDistinct + 8));
    else
      sS = Junta(u"select ", sI, sSeparador, QStringView(sS).mid(6));
    if (bAgrega) {
      if (ContemSemCaixa(sS, u"GROUP") && ContemSemCaixa(sS, u"BY"))
        sS += u", "_s + sI;
      else
        sS = AparaTexto(sS) + u" Group by "_s + sI;
    }
  };
  const auto correlacionada = [&](const QString& sC) {
    return sC.contains(u'=') && (sC.contains(sEspacoExterno) || sC.contains(sIgualExterno));
  };

  QString sLista = ListaCondicoes(sS);
  while (!Apara(sLista).isEmpty()) {
    const qsizetype pAnd = PosSemCaixa(sLista, u"AND ");
    if (pAnd >= 0) {
      const QString sC = Junta(u' ', Apara(QStringView(sLista).left(pAnd)), u' ');
      if (ContemSemCaixa(sC, u"SELECT")) {
        const qsizetype n = TamanhoGrupoBalanceado(sLista);
        if (n == 0)
          break;
        sLista = Junta(Apara(QStringView(sLista).mid(n)), u' ');
        continue;
      }
      if (correlacionada(sC)) {
        sS = TrocaPrimeiroSemCaixa(sS, QStringView(sLista).left(pAnd + 3), u" ");
        reescreve(sC, u",");
      }
      sLista = Junta(Apara(QStringView(sLista).mid(pAnd + 3)), u' ');
    } else {
      const QString sC = Junta(u' ', Apara(sLista));
      sLista.clear();
      if (!ContemSemCaixa(sC, u"SELECT") && correlacionada(sC)) {
        sS = TrocaPrimeiroSemCaixa(sS, sC, u" ");
        reescreve(sC, u", ");
      }
    }
  }
  d.sS = sS;
  return d;
}

// A derived table's own WHERE may have lost all its conditions to the join.
QString LimpaSelect(QString sS)
{
  sS = AparaTexto(sS);
  const qsizetype pUltima = sS.lastIndexOf(u' ');
  const QString sUltima = MaiusculaAscii(QStringView(sS).mid(pUltima + 1));
  if (sUltima == u"WHERE")
    sS = AparaTexto(QStringView(sS).chopped(5));
  else if (sUltima == u"AND")
    sS = AparaTexto(QStringView(sS).chopped(3));
  const qsizetype pGroup = UltimaPosSemCaixa(sS, u" GROUP");
  if (pGroup > 0) {
    qsizetype f = pGroup;
    while (f > 0 && sS[f - 1] == u' ')
      --f;
    qsizetype i = f;
    while (i > 0 && sS[i - 1] != u' ')
      --i;
    const QString sAntes = MaiusculaAscii(QStringView(sS).mid(i, f - i));
    if (sAntes == u"AND" || sAntes == u"WHERE")
      sS.remove(i, f - i);
  }
  return sS;
}

// Places the join text after the outer table: after its ON condition when the outer table is
// itself joined, else after its name. Returns false when there is no such place.
bool PosicionaJuncao(QString& sQ, const QString& sExterno, const QString& sJuncao)
{
  const QString sNomeEspaco = u' ' + sExterno + u' ';
  if (const qsizetype p = PosSemCaixa(sQ, sNomeEspaco); p >= 0) {
    const QStringView sDepois = QStringView(sQ).mid(p + sNomeEspaco.size());
    if (ComecaSemCaixa(Apara(sDepois), u"ON")) {
      const QString sGrupo = GrupoBalanceado(sDepois).toString();
      if (sGrupo.isEmpty())
        return false;
      sQ = TrocaPrimeiroSemCaixa(sQ, sGrupo, QString(sGrupo + sJuncao));
      return true;
    }
    sQ.insert(p + sNomeEspaco.size(), sJuncao);
    return true;
  }
  for (const QChar cFim : {u'\r', u'\n', u'\t'}) {
    if (const qsizetype p = PosSemCaixa(sQ, QString(u' ' + sExterno + cFim)); p >= 0) {
      sQ.insert(p + sExterno.size() + 2, sJuncao);
      return true;
    }
  }
  if (const qsizetype p = PosSemCaixa(sQ, QString(u' ' + sExterno + u',')); p >= 0) {
    sQ.insert(p + sExterno.size() + 1, sJuncao);
    return true;
  }
  const QString sNoFim = u' ' + sExterno;
  if (sQ.size() >= sNoFim.size() && ComecaSemCaixa(QStringView(sQ).right(sNoFim.size()), sNoFim)) {
    sQ += sJuncao;
    return true;
  }
  return false;
}

// Moves the sub-select in the argument of the aggregate at iAgregado into derived table
// number iTabela. The copy is changed only when the derived table can be joined.
bool MoveSubSelect(QString& sCopia, QStringView sAgregado, int iTabela)
{
  const qsizetype pNome = PosSemCaixa(sCopia, sAgregado);
  const QStringView sR = Apara(QStringView(sCopia).mid(pNome + sAgregado.size()));
  const std::optional<QString> oS = ExtraiSubSelect(sR);
  if (!oS)
    return false;
  QString sS = *oS;

  // The value column: the select list, or the call at its start.
  const QStringView sLista = Apara(QStringView(sS).mid(6));
  const qsizetype pFrom = PosSemCaixa(sLista, u" FROM");
  if (pFrom < 0)
    return false;
  QString sValor = sLista.left(pFrom + 1).toString();
  if (sValor.contains(u'(')) {
    sValor = GrupoBalanceado(sLista).toString();
    if (sValor.isEmpty())
      return false;
  }
  const QString sSubSelect = sS;
  sS = TrocaPrimeiroSemCaixa(sS, sValor, QString(sValor + u" VALOR "_s), 6);

  const QString sExterno = NomeExterno(sS, TabelaApelidos(sS));
  if (sExterno.isEmpty())
    return false;
  const QString sNomeTabela = u'T' + QString::number(iTabela);
  const TDerivada d = MoveCondicoes(sS, sValor, sExterno, sNomeTabela);
  const QString sJuncao =
      u" left outer join ("_s + LimpaSelect(d.sS) + u") "_s + sNomeTabela + u" on ("_s + d.sCondicao + u')';

  QString sNova = TrocaPrimeiroSemCaixa(sCopia, sSubSelect, sPontoSubstituicao);
  const qsizetype pMarca = PosSemCaixa(sNova, sPontoSubstituicao);
  if (pMarca < 0)
    return false;
  sNova.replace(pMarca, sPontoSubstituicao.size(), sNomeTabela + u".VALOR"_s);
  QString sQ = sNova.mid(pMarca);
  if (!PosicionaJuncao(sQ, sExterno, sJuncao))
    return false;
  sCopia = sNova.left(pMarca) + sQ;
  return true;
}

} // namespace

QString MoveSubSelectsAgregados(const QString& sTexto)
{
  // Each move takes one SELECT out of an aggregate; no sound text needs more moves than it
  // has SELECTs, and a text with a single SELECT has no sub-select to move.
  qsizetype iMovimentosRestantes = 0;
  for (qsizetype p = PosSemCaixa(sTexto, u"SELECT"); p >= 0; p = PosSemCaixa(sTexto, u"SELECT", p + 6))
    ++iMovimentosRestantes;
  if (iMovimentosRestantes < 2)
    return sTexto;

  QString sAtual = sTexto;
  int iTabela = 0;
  bool bMoveu = true;
  while (bMoveu && iMovimentosRestantes > 0) {
    bMoveu = false;
    QString sCopia = sAtual;
    for (;;) {
      int iAtual = -1;
      bool bAlgumaChamada = false;
      for (int i = 0; i < int(aAgregados.size()); ++i) {
        const qsizetype p = PosSemCaixa(sCopia, aAgregados[i]);
        if (p < 0)
          continue;
        const QStringView sR = Apara(QStringView(sCopia).mid(p + aAgregados[i].size()));
        if (!sR.startsWith(u'('))
          continue;
        bAlgumaChamada = true;
        if (ArgumentoTemSubSelect(sR))
          iAtual = i;
        else
          sCopia.replace(p, aAgregados[i].size(), aMascaras[i].toString());
      }
      if (!bAlgumaChamada)
        break;
      if (iAtual < 0)
        continue;
      if (iMovimentosRestantes > 0 && MoveSubSelect(sCopia, aAgregados[iAtual], iTabela + 1)) {
        ++iTabela;
        --iMovimentosRestantes;
        bMoveu = true;
      }
      sCopia = TrocaPrimeiroSemCaixa(sCopia, aAgregados[iAtual], aMascaras[iAtual]);
    }
    for (int i = 0; i < int(aAgregados.size()); ++i)
      sCopia = TrocaTodosSemCaixa(sCopia, aMascaras[i], aAgregados[i]);
    sAtual = sCopia;
  }
  return sAtual;
}
