/*
 * Compares two NF-e texts by turning each infNFe into a hash of path to text and checking the two
 * hashes against each other. The homologation rule edits both hashes, so it has to run before the
 * comparison; the number and text rules are then tried leaf by leaf, and only on values that
 * differ. The helpers share no state: the hashes are built, edited and dropped inside one call of
 * DiferencasDocumento.
 */
#include "tests/fiscal/writer/ComparaDocumentos.h"

#include "app/Texto.h"

#include <QHash>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <cstring>

namespace {

const QString sNomeHomologacao = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
const QString sCNPJHomologacao = QStringLiteral("99999999000191");

using TFolhas = QHash<QString, QString>;

// Recursive walk: an element with child elements gives only its attributes and their leaves, so
// text standing between child tags is not compared. An empty element still gives a leaf with empty
// text, which keeps it distinct from an absent one.
void JuntaFolhas(const pugi::xml_node& No, const QString& sCaminho, TFolhas& Folhas)
{
  for (const pugi::xml_attribute& Atributo : No.attributes())
    Folhas.insert(sCaminho + QStringLiteral("/@") + QString::fromUtf8(Atributo.name()),
                  QString::fromUtf8(Atributo.value()));
  if (!No.find_child([](const pugi::xml_node& Filho) { return Filho.type() == pugi::node_element; })) {
    Folhas.insert(sCaminho, QString::fromUtf8(No.text().get()));
    return;
  }
  // The count needs a pass of its own because the first sibling must already know whether its name
  // repeats: a single det is "det", while the first of two is "det[1]".
  QHash<QString, int> Contagem, Posicao;
  for (const pugi::xml_node& Filho : No.children())
    if (Filho.type() == pugi::node_element)
      ++Contagem[QString::fromUtf8(Filho.name())];
  for (const pugi::xml_node& Filho : No.children()) {
    if (Filho.type() != pugi::node_element)
      continue;
    const QString sNome = QString::fromUtf8(Filho.name());
    QString sFilho = sCaminho.isEmpty() ? sNome : sCaminho + u'/' + sNome;
    if (Contagem.value(sNome) > 1)
      sFilho += QStringLiteral("[%1]").arg(++Posicao[sNome]);
    JuntaFolhas(Filho, sFilho, Folhas);
  }
}

// The search goes down the whole tree, so the root may be the NFe or an envelope around it; what
// lies outside infNFe is not compared. Without an infNFe the result is empty.
TFolhas FolhasInfNFe(const QString& sTexto)
{
  pugi::xml_document Doc;
  Doc.load_string(sTexto.toUtf8().constData());
  const pugi::xml_node Inf =
      Doc.find_node([](const pugi::xml_node& No) { return std::strcmp(No.name(), "infNFe") == 0; });
  TFolhas Folhas;
  if (Inf)
    JuntaFolhas(Inf, QString(), Folhas);
  // An infNFe without child elements becomes a leaf itself, under the empty path; that entry is
  // dropped.
  Folhas.remove(QString());
  return Folhas;
}

// A decimal text rounded half away from zero to nDecimais digits, without leading zeros.
QString Arredondado(const QString& sNumero, qsizetype nDecimais)
{
  const bool bNegativo = sNumero.startsWith(u'-');
  QString sDigitos = bNegativo ? sNumero.mid(1) : sNumero;
  qsizetype nPonto = sDigitos.indexOf(u'.');
  if (nPonto < 0) {
    nPonto = sDigitos.size();
    sDigitos += u'.';
  }
  QString sInteiro = sDigitos.left(nPonto);
  QString sFracao = sDigitos.mid(nPonto + 1);
  // The first dropped digit alone decides. The work stays on digits, with no double in between, so
  // "12.345" at two decimals gives "12.35".
  const bool bSobe = sFracao.size() > nDecimais && sFracao.at(nDecimais) >= u'5';
  sFracao = sFracao.left(nDecimais).leftJustified(nDecimais, u'0');
  QString sTodos = sInteiro + sFracao;
  if (bSobe) {
    qsizetype i = sTodos.size() - 1;
    for (; i >= 0 && sTodos.at(i) == u'9'; --i)
      sTodos[i] = u'0';
    // Carry past the first digit: "9.996" at two decimals leaves "999", which turns to "000" and
    // then "1000", read back as "10.00".
    if (i < 0)
      sTodos.prepend(u'1');
    else
      sTodos[i] = QChar(sTodos.at(i).unicode() + 1);
  }
  sInteiro = sTodos.left(sTodos.size() - nDecimais);
  while (sInteiro.size() > 1 && sInteiro.front() == u'0')
    sInteiro.remove(0, 1);
  if (sInteiro.isEmpty())
    sInteiro = QStringLiteral("0");
  const QString sResultado = nDecimais > 0 ? sInteiro + u'.' + sTodos.right(nDecimais) : sInteiro;
  // A negative that rounds to nothing loses its sign: "-0.004" at two decimals is "0.00".
  const bool bZero = !sResultado.contains(QRegularExpression(QStringLiteral("[1-9]")));
  return bNegativo && !bZero ? u'-' + sResultado : sResultado;
}

// Fixed widths: the written number is the original rounded to the written decimals.
bool MesmaLarguraFixa(const QString& sOriginal, const QString& sEscrito)
{
  static const QRegularExpression Numero(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
  if (!Numero.match(sOriginal).hasMatch() || !Numero.match(sEscrito).hasMatch())
    return false;
  const qsizetype nPonto = sEscrito.indexOf(u'.');
  const qsizetype nDecimais = nPonto < 0 ? 0 : sEscrito.size() - nPonto - 1;
  return Arredondado(sOriginal, nDecimais) == Arredondado(sEscrito, nDecimais);
}

// Text clean-up: the same text once both pass the fiscal text cleaning.
bool MesmoTextoLimpo(const QString& sOriginal, const QString& sEscrito)
{
  return TrocaCaracteresEspeciais(sOriginal) == TrocaCaracteresEspeciais(sEscrito);
}

// The recipient of the homologation environment: its name, the test CNPJ in place of a person
// (or, in layout 2.00, of any identification), no state registration, a non-contributor.
void TiraDestinatarioHomologacao(TFolhas& Original, TFolhas& Escrito)
{
  if (Original.value(QStringLiteral("ide/tpAmb")) != u"2")
    return;
  if (Escrito.value(QStringLiteral("dest/xNome")) == sNomeHomologacao) {
    Original.remove(QStringLiteral("dest/xNome"));
    Escrito.remove(QStringLiteral("dest/xNome"));
  }
  // The default text tells an absent CNPJ from one written empty; an absent one does not count as
  // a replacement.
  const QString sCNPJ = Escrito.value(QStringLiteral("dest/CNPJ"), QStringLiteral("(ausente)"));
  const bool bTrocado =
      (sCNPJ == sCNPJHomologacao || sCNPJ.isEmpty()) && Original.value(QStringLiteral("dest/CNPJ")) != sCNPJ;
  if (!bTrocado)
    return;
  for (const char* sTag : {"dest/CPF", "dest/CNPJ", "dest/idEstrangeiro", "dest/IE"})
    Original.remove(QString::fromLatin1(sTag));
  Escrito.remove(QStringLiteral("dest/CNPJ"));
  // A state registration still written with text stays in the set and is reported.
  if (Escrito.value(QStringLiteral("dest/IE"), QStringLiteral("(ausente)")).isEmpty())
    Escrito.remove(QStringLiteral("dest/IE"));
  if (Escrito.value(QStringLiteral("dest/indIEDest")) == u"9") {
    Original.remove(QStringLiteral("dest/indIEDest"));
    Escrito.remove(QStringLiteral("dest/indIEDest"));
  }
}
} // namespace

QStringList DiferencasDocumento(const QString& sOriginal, const QString& sEscrito)
{
  TFolhas Original = FolhasInfNFe(sOriginal);
  TFolhas Escrito = FolhasInfNFe(sEscrito);
  TiraDestinatarioHomologacao(Original, Escrito);

  QStringList Diferencas;
  for (auto It = Original.cbegin(); It != Original.cend(); ++It) {
    const auto Outro = Escrito.constFind(It.key());
    if (Outro == Escrito.cend())
      Diferencas << QStringLiteral("- %1=%2").arg(It.key(), It.value());
    else if (*Outro != It.value() && !MesmaLarguraFixa(It.value(), *Outro) && !MesmoTextoLimpo(It.value(), *Outro))
      Diferencas << QStringLiteral("~ %1: %2 -> %3").arg(It.key(), It.value(), *Outro);
  }
  for (auto It = Escrito.cbegin(); It != Escrito.cend(); ++It)
    if (!Original.contains(It.key()))
      Diferencas << QStringLiteral("+ %1=%2").arg(It.key(), It.value());
  // QHash iterates in no fixed order; sorting makes the report repeatable.
  Diferencas.sort();
  return Diferencas;
}
