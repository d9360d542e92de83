/*
 * Normalises text as it is assigned to the document model, so that whoever reads a field later
 * gets the cleaned, cut or zero-filled form and not the text as given. Free text goes through one
 * of two cleaning helpers, which differ in what they do with the ampersand, and taxpayer numbers
 * go through CompletaCNPJ or CompletaCPF. Some number setters read the person type already stored
 * in the object, so that type has to be set before the number. The setters report no errors.
 */
#include "fiscal/model/NotaFiscalEletronica.h"

#include "app/Texto.h"

namespace {
// Text with special characters replaced and the ampersand turned into the letter e.
QString Limpo(const QString& sValor) { return TrocaCaracteresEspeciais(sValor, QString(), false); }

// Text with special characters replaced, the ampersand kept.
QString LimpoComEComercial(const QString& sValor) { return TrocaCaracteresEspeciais(sValor, QString(), true); }

// Every type other than tpPessoaJuridica, tpOutros included, takes the 11-digit form.
QString CNPJOuCPF(TTipoPessoa TipoPessoa, const QString& sValor)
{
  return TipoPessoa == tpPessoaJuridica ? CompletaCNPJ(sValor) : CompletaCPF(sValor);
}
} // namespace

// "123" becomes "00000000000123"; a longer text loses its characters after the 14th.
QString CompletaCNPJ(const QString& Valor) { return CompletaString(Valor, 14, true, QLatin1Char('0')); }

QString CompletaCPF(const QString& Valor) { return CompletaString(Valor, 11, true, QLatin1Char('0')); }

// ---- Identification ----

void TIde::SetnatOp(const QString& Valor) { FnatOp = Limpo(Valor); }
void TIde::SetxJust(const QString& Valor) { FxJust = Limpo(Valor); }

// ---- Parties and places ----

void TEndereco::SetxCpl(const QString& Valor) { FxCpl = Limpo(Valor); }
void TEndereco::Setnro(const QString& Valor) { Fnro = Limpo(Valor); }
void TEndereco::SetxLgr(const QString& Valor) { FxLgr = Limpo(Valor); }
void TEndereco::SetxMun(const QString& Valor) { FxMun = Limpo(Valor); }
void TEndereco::SetUF(const QString& Valor) { FUF = Limpo(Valor); }
void TEndereco::SetxBairro(const QString& Valor) { FxBairro = Limpo(Valor); }
void TEndereco::SetxPais(const QString& Valor) { FxPais = Limpo(Valor); }

void TEmitente::SetxNome(const QString& Valor) { FxNome = Limpo(Valor); }
void TEmitente::SetxFant(const QString& Valor) { FxFant = Limpo(Valor); }
void TEmitente::SetCNPJ(const QString& Valor) { FCNPJ = CompletaCNPJ(Valor); }
void TEmitente::SetCPF(const QString& Valor) { FCPF = CompletaCPF(Valor); }
void TEmitente::SetEmail(const QString& Valor) { FEmail = Limpo(Valor); }

// The type is read at this moment only: changing TipoPessoa afterwards does not refill or cut the
// number again.
void TDestinatario::SetCNPJCPF(const QString& Valor) { FCNPJCPF = CNPJOuCPF(FTipoPessoa, Valor); }
void TDestinatario::SetIE(const QString& Valor) { FIE = TiraEspacos(Valor); }
// Unlike the issuer's name, the recipient's keeps its ampersand.
void TDestinatario::SetxNome(const QString& Valor) { FxNome = LimpoComEComercial(Valor); }
void TDestinatario::SetEmail(const QString& Valor) { FEmail = Limpo(Valor); }

// There is no person type here, so the length chooses: 11 characters are taken as a CPF, while 12
// are taken as a CNPJ and gain two zeros.
void TautXML::SetCNPJCPF(const QString& Valor)
{
  // A blank text leaves the earlier number in place instead of storing a row of zeros.
  if (TiraEspacos(Valor).isEmpty())
    return;
  FCNPJCPF = Valor.length() < 12 ? CompletaCPF(Valor) : CompletaCNPJ(Valor);
}

void TLocal::SetLogradouro(const QString& Valor) { FLogradouro = Limpo(Valor); }
void TLocal::SetBairro(const QString& Valor) { FBairro = Limpo(Valor); }
void TLocal::SetNomeMunicipio(const QString& Valor) { FNomeMunicipio = Limpo(Valor); }
void TLocal::SetComplemento(const QString& Valor) { FComplemento = Limpo(Valor); }
void TLocal::SetNome(const QString& Valor) { FNome = Limpo(Valor); }

void TCompra::SetxPed(const QString& Valor) { FxPed = Limpo(Valor); }

// ---- Transport ----

void TFrete::SetxMun(const QString& Valor) { FxMun = Limpo(Valor); }
void TFrete::SetxEnder(const QString& Valor) { FxEnder = Limpo(Valor); }
void TFrete::SetIE(const QString& Valor) { FIE = TiraEspacos(Valor); }
void TFrete::SetxNome(const QString& Valor) { FxNome = Limpo(Valor); }

void TFrete::SetCNPFCPF(const QString& Valor)
{
  if (TiraEspacos(Valor).isEmpty())
    return;
  FCNPFCPF = CNPJOuCPF(FTipoPessoa, Valor);
}

// ---- Items ----

void TVeiculos::SetxCor(const QString& Valor) { FxCor = Limpo(Valor); }

// A three-character code such as the CSOSN "102" is kept whole. Any other length is cut to two
// characters and zero-filled, so "0" becomes "00" and "1020" becomes "10".
void TIcms::SetCST(const QString& Valor)
{
  FCST = Valor.length() == 3 ? Valor : CompletaString(Valor.left(2), 2, true, QLatin1Char('0'));
}

// Has no three-character case, unlike TIcms: "5" becomes "05" and "102" becomes "10".
void TIPI::SetCST(const QString& Valor) { FCST = CompletaString(Valor.left(2), 2, true, QLatin1Char('0')); }

void TProduto::SetxProd(const QString& Valor) { FxProd = Limpo(Valor); }
void TProduto::SetcProd(const QString& Valor) { FcProd = Limpo(Valor); }
// Cut to eight characters but not filled: a shorter code is stored as given.
void TProduto::SetNCM(const QString& Valor) { FNCM = Valor.left(8); }
void TProduto::SetinfAdProd(const QString& Valor)
{
  // Called directly because Limpo passes an empty second argument; the ampersand is treated as it
  // is there.
  FinfAdProd = TrocaCaracteresEspeciais(Valor, QStringLiteral(".,%"), false);
}
void TProduto::SetxPed(const QString& Valor) { FxPed = Limpo(Valor); }

// ---- The document ----

TNotaFiscalEletronica::TNotaFiscalEletronica()
{
  FPreencherXPag = true;
  FImpCRT = QStringLiteral("N");
}

void TNotaFiscalEletronica::SetinfAdFisco(const QString& Valor) { FinfAdFisco = LimpoComEComercial(Valor); }
void TNotaFiscalEletronica::SetinfCpl(const QString& Valor) { FinfCpl = Limpo(Valor); }
