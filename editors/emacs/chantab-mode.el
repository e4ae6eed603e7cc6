;;; chantab-mode.el --- Major mode for chantab channel line-up descriptions  -*- lexical-binding: t -*-

;; Version: 1.0.0
;; Package-Requires: ((emacs "27.1"))
;; Keywords: languages
;; SPDX-License-Identifier: MIT

;;; Commentary:

;; Descriptions of cable-TV channel line-ups, compiled by chantab: a
;; "NAME = ..." line and one line of up to four numbers per channel, where
;; each number's value says what it is.  This mode gives ";" comments,
;; font-lock at the lexical level (comments, the NAME line, other key lines,
;; decimal and hexadecimal numbers, text after a Ctrl-Z) and registers
;; chantab-inspect's language server with eglot, which brings check's
;; problems as you type, the record each line writes and what each number
;; sets.  Files ending in .chantab and lineup*.txt open in it.
;;
;;   (require 'chantab-mode)
;;   (add-hook 'chantab-mode-hook #'eglot-ensure)   ; to start the server

;;; Code:

(defgroup chantab nil
  "Descriptions of channel line-ups for chantab."
  :group 'languages)

(defcustom chantab-server-command '("chantab-inspect" "lsp")
  "The command line of the language server that eglot starts."
  :type '(repeat string))

(defcustom chantab-plan ""
  "The channel plan the server checks frequencies against, such as \"eu\".
Empty for none; a description that names its own plan keeps it.  The
server takes it when eglot starts it (`eglot-reconnect' after a change)."
  :type 'string)

(defvar chantab-mode-syntax-table
  (let ((table (make-syntax-table)))
    (modify-syntax-entry ?\; "<" table)
    (modify-syntax-entry ?\n ">" table)
    (modify-syntax-entry ?\" "." table)
    (modify-syntax-entry ?$ "_" table)
    table)
  "Syntax table of `chantab-mode': \";\" starts a comment.")

(defconst chantab--name-line
  "^[ \t]*\\(NAME\\)[ \t]*=[ \t]*\\([^;\n]*[^; \t\n]\\)"
  "A NAME line with a value: the key, and the name.")

(defun chantab--match-name-line (limit)
  "Find the NAME line that gives the table name, before LIMIT.
Only the first NAME line with a value names the table: chantab ignores
later ones, so they are left to the rule of other key lines."
  (let ((case-fold-search t)
        found)
    (while (and (not found) (re-search-forward chantab--name-line limit t))
      (let ((data (match-data)))
        (setq found (save-excursion
                      (save-match-data
                        (goto-char (line-beginning-position))
                        (not (re-search-backward chantab--name-line nil t)))))
        (set-match-data data)))
    found))

(defconst chantab-font-lock-keywords
  `(;; Everything from the first Ctrl-Z on: chantab never reads it.
    ("\C-z\\(?:.\\|\n\\)*" 0 'font-lock-comment-face t)
    ;; The NAME line: its key and the table name.
    (chantab--match-name-line (1 'font-lock-keyword-face) (2 'font-lock-string-face))
    ;; Any other key line is ignored by chantab.
    ("^[^;=\n]*=[^;\n]*" 0 'font-lock-preprocessor-face)
    ;; Numbers: hexadecimal after $, x or 0x, and decimal.
    ("\\(?:^\\|[, \t]\\)\\([+-]?\\(?:\\$\\|0[xX]\\|[xX]\\)[0-9A-Fa-f]+\\)[ \t]*\\(?:,\\|;\\|$\\)"
     1 'font-lock-constant-face)
    ("\\(?:^\\|[, \t]\\)\\([+-]?[0-9]+\\)[ \t]*\\(?:,\\|;\\|$\\)" 1 'font-lock-constant-face))
  "What `chantab-mode' highlights without a server.")

;;;###autoload
(define-derived-mode chantab-mode prog-mode "chantab"
  "Major mode for chantab channel line-up descriptions."
  :syntax-table chantab-mode-syntax-table
  (setq-local comment-start ";")
  (setq-local comment-start-skip ";+[ \t]*")
  (setq-local comment-end "")
  (setq-local font-lock-keywords-case-fold-search t)
  ;; Which NAME line names the table depends on the lines above it.
  (setq-local jit-lock-contextually t)
  (setq-local font-lock-defaults '(chantab-font-lock-keywords nil t)))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.chantab\\'" . chantab-mode))
;;;###autoload
(add-to-list 'auto-mode-alist '("/lineup[^/]*\\.txt\\'" . chantab-mode))

;; eglot's, set here only once eglot is loaded.
(defvar eglot-server-programs)

;;;###autoload
(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs
               `(chantab-mode
                 . ,(lambda (&optional _interactive)
                      `(,@chantab-server-command
                        :initializationOptions (:plan ,(or chantab-plan "")))))))

(provide 'chantab-mode)
;;; chantab-mode.el ends here
