/*
 * Builds and runs the insert statements of the credit tests, so that a test states just the values
 * it cares about. Statements go through the test database held by reference, and rows that carry a
 * company use company 1. Titulo numbers the titles and returns the number, which LinhaDoTitulo
 * needs to attach a payment or a return to that title. VendaVeiculo and Titulo meet through the
 * operation number: a title given the operation of such an invoice counts as a vehicle sale's. The
 * counters live in the object, so one builder should serve a whole test.
 */
#pragma once
// Rows of the credit tests, written on the test database: customers, titles with their payments
// and returns, visits with payment entries, invoices of vehicle sales.

#include "tests/support/BancoTeste.h"

#include <QStringList>

class TDadosCredito
{
public:
  explicit TDadosCredito(TBancoTeste& banco) : b(banco) {}

  // FAT_CLIENTE; sUltimo a date literal ('2024-01-31') or null.
  void Cliente(int iCliente, const char* sSituacao, const char* sBloqueio, double dLimite, const char* sFisJur = "F",
               const char* sUltimo = "null", int iGrupo = 0)
  {
    // sSituacao and sBloqueio pass through Texto, so nullptr becomes an SQL null; sUltimo is
    // pasted as it is, so a date must bring its own quotes. The plain %4 ignores the default
    // locale: 949.99 keeps its decimal point.
    b.Executa({QStringLiteral("insert into FAT_CLIENTE (CLIENTE, SITUACAO_CREDITO, BLOQUEIO_CREDITO, LIMITE_CREDITO,"
                              " FISJUR, DTA_ULTIMO_MOVIMENTO, GRUPO_CLIENTE) values (%1, %2, %3, %4, '%5', %6, %7)")
                   .arg(iCliente)
                   .arg(Texto(sSituacao), Texto(sBloqueio))
                   .arg(dLimite)
                   .arg(QString::fromLatin1(sFisJur), QString::fromLatin1(sUltimo))
                   .arg(iGrupo)});
  }
  // FIN_TITULO of company 1; sVencimento 'yyyy-mm-dd'. Returns the title number.
  int Titulo(int iCliente, const char* sTipo, const char* sStatus, const char* sVencimento, double dValor,
             int iOperacao = 0, int iRevenda = 1)
  {
    // Raised before the insert, so the first title of a builder is 1 and the value returned below
    // is the number just written.
    ++iPvTitulo;
    b.Executa({QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                              " PAGAR_RECEBER, STATUS, DTA_VENCIMENTO, VAL_TITULO, OPERACAO)"
                              " values (1, %1, %2, '1', %3, '%4', 'R', '%5', '%6', %7, %8)")
                   .arg(iRevenda)
                   .arg(iPvTitulo)
                   .arg(iCliente)
                   .arg(QString::fromLatin1(sTipo), QString::fromLatin1(sStatus), QString::fromLatin1(sVencimento))
                   .arg(dValor)
                   .arg(iOperacao)});
    return iPvTitulo;
  }
  // A payment (FIN_TITULO_PAGAMENTO), return (FIN_DEVOLUCAO) or returned cheque
  // (FIN_DEVOLUCAO_CHEQUE) of a title made by Titulo.
  void LinhaDoTitulo(const char* sTabela, int iTitulo, int iCliente, const char* sTipo, double dValor, int iRevenda = 1)
  {
    const QString sTab = QString::fromLatin1(sTabela);
    // The payment table names its amount differently from the two return tables; any other table
    // name falls to VAL_DEVOLUCAO.
    const QString sCampo =
        sTab == u"FIN_TITULO_PAGAMENTO" ? QStringLiteral("VAL_PAGAMENTO") : QStringLiteral("VAL_DEVOLUCAO");
    // Customer and type are written again in this row, so they must repeat those given to Titulo
    // for the line to match its title.
    b.Executa({QStringLiteral("insert into %1 (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, SEQUENCIA, %2)"
                              " values (1, %3, %4, '1', %5, '%6', %7, %8)")
                   .arg(sTab, sCampo)
                   .arg(iRevenda)
                   .arg(iTitulo)
                   .arg(iCliente)
                   .arg(QString::fromLatin1(sTipo))
                   .arg(++iPvSequencia)
                   .arg(dValor)});
  }
  // An invoice of operation iOperacao whose contact is a vehicle sale (ORIGEM V) of the customer.
  void VendaVeiculo(int iOperacao, int iCliente, int iRevenda = 1)
  {
    // Derived from the operation: operation 310 gets contact 90310, away from the low contact
    // numbers that tests write by hand. The operation also serves as invoice number, so it must
    // differ between sales of one dealership.
    const int iContato = 90000 + iOperacao;
    b.Executa({QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM)"
                              " values (1, %1, %2, %3, 'V')")
                   .arg(iRevenda)
                   .arg(iContato)
                   .arg(iCliente),
               QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                              " TIPO_TRANSACAO, CONTADOR, CLIENTE, OPERACAO, CONTATO)"
                              " values (1, %1, %2, '1', 'V21', 1, %3, %2, %4)")
                   .arg(iRevenda)
                   .arg(iOperacao)
                   .arg(iCliente)
                   .arg(iContato)});
  }
  // A visit (OFI_ATENDIMENTO of the department) of the customer.
  void Visita(int iContato, int iDepartamento, int iCliente, int iRevenda = 1)
  {
    // The customer goes to CLIENTE_FATURAMENTO; origin 'O' and state 0 are fixed.
    b.Executa({QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO,"
                              " CLIENTE_FATURAMENTO, ORIGEM, SITUACAO) values (1, %1, %2, %3, %4, 'O', 0)")
                   .arg(iRevenda)
                   .arg(iContato)
                   .arg(iDepartamento)
                   .arg(iCliente)});
  }
  // A payment entry of visit iContato, counter 1.
  void Entrada(int iContato, int iCondicao, double dValor, const char* sOrigem = "P", int iRevenda = 1)
  {
    // The condition must exist in FAT_CONDICAO_PAGAMENTO if a test depends on its flags; this
    // insert does not create it.
    b.Executa(
        {QStringLiteral("insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, SEQUENCIA, CONTADOR,"
                        " ORIGEM, CONDICAO, NRO_DIAS, ORDEM, VALOR) values (1, %1, %2, %3, 1, '%4', %5, 0, 1, %6)")
             .arg(iRevenda)
             .arg(iContato)
             .arg(++iPvSequencia)
             .arg(QString::fromLatin1(sOrigem))
             .arg(iCondicao)
             .arg(dValor)});
  }
  void Executa(const QStringList& l) { b.Executa(l); }

private:
  // Quotes the text, or gives the bare word null for nullptr, so a column can be left without a
  // value.
  static QString Texto(const char* s) { return s ? u'\'' + QString::fromLatin1(s) + u'\'' : QStringLiteral("null"); }

  // Not owned: the database must outlive this object.
  TBancoTeste& b;
  int iPvTitulo = 0;
  // Shared by LinhaDoTitulo and Entrada, so sequences have gaps within a table but do not repeat.
  int iPvSequencia = 0;
};
