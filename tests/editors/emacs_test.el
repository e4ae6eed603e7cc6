;;; emacs_test.el --- editors/emacs/chantab-mode.el in batch mode  -*- lexical-binding: t -*-
;; Run by run_emacs.sh in a folder with the example (lineup.txt),
;; hill.chantab, names.chantab and notes.txt; exits 0 or 1.
(require 'cl-lib)

(defvar chantab-test-problems nil)
(defun chantab-test-expect (condition format-string &rest args)
  (unless condition
    (push (apply #'format format-string args) chantab-test-problems))
  condition)

(defun chantab-test-face-at (line column)
  "The face at LINE and COLUMN (both from 1), and whether a comment is there."
  (save-excursion
    (goto-char (point-min))
    (forward-line (1- line))
    (forward-char (1- column))
    (list (get-text-property (point) 'face) (and (nth 4 (syntax-ppss)) t))))

(defun chantab-test-faces (file places)
  (font-lock-ensure)
  (dolist (place places)
    (let ((got (chantab-test-face-at (nth 0 place) (nth 1 place))))
      (chantab-test-expect (equal got (nthcdr 2 place))
                           "%s %d:%d: %S, expected %S" file (nth 0 place) (nth 1 place)
                           got (nthcdr 2 place)))))

(defun chantab-test-after-command ()
  "What batch mode lacks after a command: redisplay's hook and the command
loop's post-command-hook, where eglot-ensure connects."
  (run-window-configuration-change-hook)
  (run-hooks 'post-command-hook))

(defun chantab-test-wait-managed ()
  "Wait a minute at most for eglot to manage the current buffer."
  (let ((deadline (+ (float-time) 60)))
    (while (and (not (bound-and-true-p eglot--managed-mode)) (< (float-time) deadline))
      (accept-process-output nil 0.05))))

(condition-case failure
    (progn
      (package-activate-all)
      (load (locate-user-emacs-file "init.el") nil t)
      (find-file "lineup.txt")
      (chantab-test-after-command)
      (chantab-test-expect (eq major-mode 'chantab-mode) "lineup.txt: major mode %s" major-mode)
      (chantab-test-expect (equal comment-start ";") "comment-start %S" comment-start)
      ;; Lines and columns of examples/lineup.txt.
      (chantab-test-faces
       "lineup.txt"
       '((1 3 font-lock-comment-face t)
         (6 1 font-lock-keyword-face nil) (6 8 font-lock-string-face nil)
         (6 27 font-lock-comment-face t)
         (9 1 font-lock-constant-face nil) (9 9 font-lock-constant-face nil)
         (13 1 font-lock-constant-face nil) (25 9 font-lock-constant-face nil)
         (28 3 font-lock-constant-face nil)))
      ;; eglot, set up by the mode's registration alone, connects.
      (chantab-test-wait-managed)
      (let ((server (and (fboundp 'eglot-current-server) (eglot-current-server))))
        (when (chantab-test-expect server "lineup.txt: eglot did not connect")
          (chantab-test-expect
           (plist-get (eglot--capabilities server) :semanticTokensProvider)
           "the server offers no semantic tokens")
          (find-file "hill.chantab")
          (chantab-test-after-command)
          (chantab-test-wait-managed)
          (chantab-test-expect (eq major-mode 'chantab-mode) "hill.chantab: major mode %s" major-mode)
          (chantab-test-faces "hill.chantab" '((2 9 font-lock-constant-face nil)
                                               (3 3 font-lock-comment-face nil)))
          ;; The plan of `chantab-plan', given when eglot started the server:
          ;; the hover on 474000 names its channel.
          (let* ((hover (jsonrpc-request server :textDocument/hover
                                         (list :textDocument (eglot--TextDocumentIdentifier)
                                               :position (list :line 1 :character 1))))
                 (text (plist-get (plist-get hover :contents) :value)))
            (chantab-test-expect (and (stringp text)
                                      (string-match-p "Channel K21 of plan eu\\." text))
                                 "hill.chantab: hover on 474000 with chantab-plan \"eu\": %S" text))
          (find-file "names.chantab")
          (chantab-test-faces "names.chantab"
                              '((1 1 font-lock-preprocessor-face nil)
                                (2 1 font-lock-keyword-face nil) (2 8 font-lock-string-face nil)
                                (3 1 font-lock-preprocessor-face nil)
                                (3 8 font-lock-preprocessor-face nil)
                                (3 17 font-lock-comment-face t)))
          (find-file "notes.txt")
          (chantab-test-expect (not (eq major-mode 'chantab-mode)) "notes.txt is in chantab-mode")
          (eglot-shutdown server))))
  (error (push (error-message-string failure) chantab-test-problems)))

(dolist (problem (reverse chantab-test-problems))
  (message "%s" problem))
(kill-emacs (if chantab-test-problems 1 0))
