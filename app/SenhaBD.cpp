#include "app/SenhaBD.h"

#include "app/Aplicacao.h"
#include "app/GravacaoArquivo.h"

#include <QRandomGenerator>
#include <QSettings>

#include <array>

namespace {

// The scheme's constants. senhabd.dat written by CodificaSenhaBD must be read back by
// DecodificaSenhaBD, so they change together or not at all.

// Last character of the line: its 1-based position here is the password's length.
constexpr char16_t MarcadorTamanho[] = u"ncN7DhTULlM5PsEtVJ8KaFRwj94WiYerAmOGbxgv";
// 1-based positions that carry the characters, ascending; the password is written from the
// highest of its n lowest positions down to the lowest.
constexpr std::array<int, 40> Posicoes = {1,   2,   3,   19,  31,  43,  44,  68,  73,  75,  80,  83,  92,  103,
                                          111, 119, 120, 124, 137, 141, 142, 146, 149, 157, 164, 166, 178, 180,
                                          188, 196, 202, 211, 212, 213, 215, 216, 225, 235, 236, 254};
// A stored character's position here selects the character of the same position in Ordem.
constexpr char16_t Substituicao[] =
    uR"senha(wX(7%-Yv5^,Ab)M_gRSf`hF&{3Id@Dt=ZrQi|6"]q<*C./92[1EyjpWkcalxz}H\;TVeo?!J:$s8+~uNU'0mG>#KPO4BLn)senha";
constexpr char16_t Ordem[] =
    uR"senha(>@lAi)W9F6}X$^c/bqvVDJe1:RLHt{T0z4Cufj#&w<SO7%GP]ak.+-N_!3sd;rgxnKZo(mh8U`5=E*'Q\YMI?,2y|~[p"B)senha";

constexpr int iTamanhoLinha = 255;
constexpr int iTamanhoMaximo = 40;
constexpr int iCaracteres = 94;

const QString& TextoMarcador()
{
  static const QString sTexto = QString::fromUtf16(MarcadorTamanho, iTamanhoMaximo);
  return sTexto;
}

const QString& TextoSubstituicao()
{
  static const QString sTexto = QString::fromUtf16(Substituicao, iCaracteres);
  return sTexto;
}

const QString& TextoOrdem()
{
  static const QString sTexto = QString::fromUtf16(Ordem, iCaracteres);
  return sTexto;
}

} // namespace

std::optional<QString> DecodificaSenhaBD(const QString& sLinha)
{
  if (sLinha.isEmpty())
    return std::nullopt;
  const int n = TextoMarcador().indexOf(sLinha.back()) + 1;
  QString sSenha;
  for (int i = n - 1; i >= 0; --i) {
    const int iPosicao = Posicoes[i];
    if (iPosicao >= sLinha.size()) // the last character is the marker, never a carrier
      return std::nullopt;
    const int iIndice = TextoSubstituicao().indexOf(sLinha.at(iPosicao - 1));
    if (iIndice < 0)
      return std::nullopt;
    sSenha.append(TextoOrdem().at(iIndice));
  }
  return sSenha;
}

std::optional<QString> CodificaSenhaBD(const QString& sSenha)
{
  const int n = sSenha.size();
  if (n < 1 || n > iTamanhoMaximo)
    return std::nullopt;
  QString sLinha(iTamanhoLinha, QChar());
  auto* pGerador = QRandomGenerator::global();
  for (int i = 0; i < iTamanhoLinha - 1; ++i)
    sLinha[i] = TextoSubstituicao().at(int(pGerador->bounded(iCaracteres)));
  for (int i = 0; i < n; ++i) {
    const int iIndice = TextoOrdem().indexOf(sSenha.at(i));
    if (iIndice < 0)
      return std::nullopt;
    sLinha[Posicoes[n - 1 - i] - 1] = TextoSubstituicao().at(iIndice);
  }
  sLinha[iTamanhoLinha - 1] = TextoMarcador().at(n - 1);
  return sLinha;
}

bool GravaSenhaBD(const QString& sDirAtualizacao, const QString& sSenha, QString& sErro)
{
  const std::optional<QString> sLinha = CodificaSenhaBD(sSenha);
  if (!sLinha) {
    sErro = QStringLiteral("A senha deve ter de 1 a %1 caracteres ASCII visíveis, sem espaços.").arg(iTamanhoMaximo);
    return false;
  }
  // The scramble is reversible: the file is readable by its owner only (or by the owner and group it
  // already had).
  return SubstituiArquivo(NomeArquivoAtualizacao(sDirAtualizacao, QStringLiteral("senhabd.dat")),
                          sLinha->toLatin1() + "\r\n", &sErro, TLeituraArquivo::SoDono, &sErro);
}

QString SenhaBancoPadrao(const QSettings& Configuracao)
{
  return Configuracao.value(QStringLiteral("BancoDados/SenhaPadrao"), QStringLiteral("fortalhuvid")).toString();
}

QString SenhaBancoPadrao()
{
  const QSettings Configuracao(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TrovDMS"),
                               QStringLiteral("AtualizaDadosXMLEntradaNota"));
  return SenhaBancoPadrao(Configuracao);
}
