#pragma once
// The fixture of the fiscal module's tests: a general-functions pair on a fresh database whose
// dealership (company 1, dealership 1, CNPJ 27373722000148, state SP) has its NF-e settings
// pointing at a loopback fiscal service that demands the dealership's client certificate, and
// the documents the service delivers, made from the published samples.

#include "tests/fiscal/services/ServidorFiscalTeste.h"
#include "tests/support/DocZip.h"

#include "modules/funcoes/FuncoesGerais.h"
#include "modules/geral/Geral.h"
#include "tests/support/ConexaoTeste.h"
#include "tests/support/DialogoRoteirizado.h"

#include <gtest/gtest.h>

#include <optional>

inline const QString CNPJ_REVENDA = QStringLiteral("27373722000148");

// One docZip of a batch.
struct TItemLote
{
  qint64 iNSU;
  QString sSchema;
  QString sDocZip;
};

class DistribuicaoTeste : public ::testing::Test
{
protected:
  // On a fresh test database, or on a copy of sModelo.
  explicit DistribuicaoTeste(const QString& sModelo = QString());

  TdmFuncoesGerais& Funcoes() { return *pFuncoes; }
  TAplicacao& Apl() { return con.Apl(); }
  QVariant Valor(const QString& sSql) { return con.Valor(sSql); }
  void Executa(const QStringList& l) { con.Banco().Executa(l); }
  qint64 NSUGravado(const char* sTabela = "FAT_NFE_DOWNLOAD");
  int Linhas(const char* sTabela)
  {
    return Valor(QStringLiteral("select count(*) from %1").arg(QLatin1String(sTabela))).toInt();
  }

  // The answer the service gives from now on: Retorno's.
  void Responde(const QString& sCStat, qint64 iUltNSU, const QList<TItemLote>& lItens, bool bCTe = false,
                std::optional<qint64> oMaxNSU = std::nullopt);
  // The download's clock (UTC) moves on; the service asks for an hour between consumers' calls
  // after telling them there is nothing more.
  void Avanca(qint64 iSegundos) { dtAgora = dtAgora.addSecs(iSegundos); }
  void PassaUmaHora() { Avanca(3600); }
  // NF-e download of the dealership; the status and reason land in sStatus and sMotivo.
  bool BaixaNFe(qint64 iNSU = 0, const QString& sCnpj = QString());
  bool BaixaCTe(qint64 iNSU = 0, const QString& sCnpj = QString());

public:
  // retDistDFeInt with that status and batch (NF-e answers are checked against the published
  // schema). Its maxNSU, unless given: the ultNSU for an answer without documents, one past it
  // for a batch (the service holds more).
  static QString Retorno(const QString& sCStat, qint64 iUltNSU, const QList<TItemLote>& lItens, bool bCTe = false,
                         std::optional<qint64> oMaxNSU = std::nullopt);
  // The xMotivo of the service's answers of that status (the national service's texts).
  static QString MotivoDoServico(const QString& sCStat);
  // The documents (UTF-8 bytes) and their docZips.
  static QByteArray NFeAcentuada();    // procNFe 4.00 addressed to the dealership, issuer's name accented
  static QByteArray NFeOutroDestino(); // procNFe 4.00 of another recipient and issuer 59594315000157
  // The public sample of CHAVE_NFE issued by CNPJ_ALFANUMERICO: its emit/CNPJ, key (Id, chNFe,
  // the signature's reference) and cDV changed together; checked against the reform-edition
  // schema, which admits the alphanumeric CNPJ (the earlier 4.00 schema does not).
  static QByteArray NFeCnpjAlfanumerico();
  static QByteArray ResumoNFe(const QString& sChave = QString(), const QString& sCnpj = QString());
  static QByteArray ResumoEvento();
  static QByteArray CTeToma3(const QString& sDestCnpj = CNPJ_REVENDA); // taker: the recipient ("3")
  static QByteArray CTeToma4();                                        // taker given in toma4
  // Taker given by toma3 "1": the dispatcher, a party the sample lacks, with that CNPJ.
  static QByteArray CTeExpedidor(const QString& sExpedCnpj, const QString& sChave);
  static QString Zip(const QByteArray& ba) { return CompactaDocZip(ba); }
  // The docZip in lines of 76 characters ended by CR LF, as MIME writes Base64.
  static QString ZipEmLinhas(const QByteArray& ba);
  // The docZip of the document stored without compression: a text longer than the document.
  static QString ZipArmazenado(const QByteArray& ba) { return CompactaDocZip(ba, 0); }
  // The text of an element of a document replaced (its first occurrence).
  static QByteArray TrocaElemento(QByteArray ba, const char* sElemento, const QByteArray& baValor);

protected:

  TConexaoTeste con;
  TDialogoRoteirizado dialogo;
  TdmGeral geral{con.Apl(), con.Conexao()};
  TServidorFiscalTeste servidor;
  std::shared_ptr<TTrovDmsNfeCon> pBibliotecaNfe =
      std::make_shared<TTrovDmsNfeCon>(QList<QSslCertificate>{CertificadosTeste().Autoridade});
  std::unique_ptr<TdmFuncoesGerais> pFuncoes;
  TRespostaFiscal resposta;
  QString sStatus, sMotivo;
  // What the download takes for the current moment.
  QDateTime dtAgora{QDate(2024, 6, 10), QTime(13, 0), Qt::UTC};
};

inline const QString CHAVE_NFE = QStringLiteral("41170706117473000150550010000463201612756527");
// The published worked example of the alphanumeric CNPJ (12.ABC.345/01DE-35), and the key of
// NFeCnpjAlfanumerico: CHAVE_NFE with that CNPJ, its check digit worked by hand (weighted sum
// 956, remainder 10, digit 1).
inline const QString CNPJ_ALFANUMERICO = QStringLiteral("12ABC34501DE35");
inline const QString CHAVE_ALFANUMERICA = QStringLiteral("41170712ABC34501DE35550010000463201612756521");

// The demo folder sPasta (made by CriaPastaDemo) with the loopback service's addresses and the
// test certificate as its dealership's NF-e settings: one NF-e download of its dealership (CNPJ
// 23984715000121) whose answer is sRetDistDFeInt; the call's result, reason in sMotivo.
bool BaixaNaDemonstracao(const QString& sPasta, const QString& sRetDistDFeInt, QString& sMotivo);
// The first row of a query on the demo database of sPasta, as text (null: empty).
QStringList LinhaDemonstracao(const QString& sPasta, const QString& sSql);
void ExecutaNaDemonstracao(const QString& sPasta, const QStringList& lComandos);
inline const QString CHAVE_RESUMO = QStringLiteral("31201010588201000105550010038421171838422178");
inline const QString CHAVE_CTE3 = QStringLiteral("24210231626841000132570010000007811746401259");
inline const QString CHAVE_CTE4 = QStringLiteral("24210231626841000132570010000007821746401259");
