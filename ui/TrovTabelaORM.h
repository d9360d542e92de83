#pragma once
// Table objects and their binding to a form's edits.
//
// TTabela: the base of the suite's table objects, which hold the values of one database row as
// Qt properties of their class. A property is a database field when the class carries the
// class information "CampoBD" naming it (one entry per mark):
//   class TCliente : public TTabela {
//     Q_OBJECT
//     Q_PROPERTY(QString NOME MEMBER sNome)
//     Q_CLASSINFO("CampoBD", "NOME")
//     ...
//   };
// TTrovTabelaORM: the binder dropped on a form. Abrir copies the named properties of a table
// object into the form's edits whose TabelaORM is this binder (matched by NomeCampo); Salvar
// copies the edits back, each text converted to the property's type. A NomeCampo that names no
// property shows "Campo <NomeCampo> da integração ORM inválido." and the walk goes on; a value
// that does not convert raises std::runtime_error, which ends it.
// TTrovEditORM: a plain text edit that takes part.

#include "ui/LigacaoORM.h"

#include <QLineEdit>
#include <QObject>
#include <QStringList>

class TTabela : public QObject
{
  Q_OBJECT
public:
  explicit TTabela(QObject* pDono = nullptr);

  // The names of the properties marked as database fields, in the order of the class's
  // properties (one entry per mark).
  const QStringList& Fields();
  QObject* Old() const { return FObject; }
  QString OperacaoOrm() const { return FOperacaoOrm; }
  void SetOperacaoOrm(const QString& s) { FOperacaoOrm = s; }

  // Fills the object from its row; each concrete table class provides it.
  virtual void MoveToObj() = 0;

protected:
  QObject* FObject = nullptr;

private:
  QStringList FFields;
  QString FOperacaoOrm = QStringLiteral("C");
};

class TTrovTabelaORM : public QObject
{
  Q_OBJECT
public:
  explicit TTrovTabelaORM(QObject* pDono = nullptr) : QObject(pDono) {}

  // Name the form designer gives the bound variable; the binder does not use it.
  QString NomeVariavel;

  void Abrir(QWidget* FormAtivo, TTabela* Tabela);
  void Salvar(QWidget* FormAtivo, TTabela* Tabela);
};

class TTrovEditORM : public QLineEdit, public TLigacaoORM
{
  Q_OBJECT
public:
  explicit TTrovEditORM(QWidget* pPai = nullptr) : QLineEdit(pPai) {}
};
