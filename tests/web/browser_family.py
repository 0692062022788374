#!/usr/bin/env python3
"""A parent with two children in a real browser: log in with the account's e-mail, order the
day's lunch for each child after choosing him in the child switcher, then post the switcher with
another family's child put into its list by hand (refused, the own child still shown); a
screenshot of the month with the switcher at 1280 and 360 pixels. Headless Chromium through
WebDriver. Arguments: the pages' address, the day to order (yyyy-mm-dd), the screenshot folder,
the e-mail, the password, the first and the second child's names, the other family's child id."""
import sys

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.common.exceptions import (StaleElementReferenceException,
                                        WebDriverException)
from selenium.webdriver.support.ui import Select, WebDriverWait


def page_says(driver, selector, text):
    """Waits for the next page (a click returns before it has loaded; the old page's elements
    go stale meanwhile), read through a script whatever the driver calls that moment."""
    def read(d):
        try:
            return d.execute_script(
                "var e = document.querySelector(arguments[0]); return e ? e.textContent : '';",
                selector) or ""
        except WebDriverException:
            return ""
    WebDriverWait(driver, 15).until(lambda d: text in read(d))


def shown_child(driver):
    return Select(driver.find_element(By.ID, "dite")).first_selected_option.text


def choose(driver, name):
    Select(driver.find_element(By.ID, "dite")).select_by_visible_text(name)
    driver.find_element(By.XPATH, "//form[@action='/dite']//button[text()='Zobrazit']").click()
    WebDriverWait(driver, 15, ignored_exceptions=(StaleElementReferenceException,)).until(
        lambda d: d.find_elements(By.ID, "dite") and shown_child(d) == name)


def order(driver, base, month, day_of_month):
    driver.get(base + "/mesic?m=" + month)
    page_says(driver, "h1", "Objednávky")
    section = driver.find_element(By.ID, "d%d" % day_of_month)
    plus = [b for b in section.find_elements(By.CSS_SELECTOR, "button[name=z]")
            if b.get_attribute("value").startswith("%d:" % day_of_month) and b.text == "+"]
    assert plus, "no order button on day %d" % day_of_month
    plus[0].click()
    WebDriverWait(driver, 15, ignored_exceptions=(StaleElementReferenceException,)).until(
        lambda d: d.find_elements(By.CSS_SELECTOR, ".zprava"))
    notice = driver.find_element(By.CSS_SELECTOR, ".zprava").text
    assert notice.startswith("Uloženo:"), notice


def main():
    base, day, shots, email, password, first, second, foreign = sys.argv[1:9]
    month, day_of_month = day[:7], int(day[8:10])
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--lang=cs"):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        driver.set_window_size(1280, 900)
        driver.get(base + "/mesic")
        page_says(driver, "h1", "přihlášení")
        driver.find_element(By.ID, "jmeno").send_keys(email)
        driver.find_element(By.ID, "heslo").send_keys(password)
        driver.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
        page_says(driver, "h1", "Objednávky")
        names = [o.text for o in Select(driver.find_element(By.ID, "dite")).options]
        assert names == sorted([first, second]), names

        for child in (first, second):
            choose(driver, child)
            order(driver, base, month, day_of_month)
            assert shown_child(driver) == child, shown_child(driver)
        driver.save_screenshot(shots + "/web_rodina_1280.png")
        driver.set_window_size(360, 800)
        driver.save_screenshot(shots + "/web_rodina_360.png")
        driver.set_window_size(1280, 900)

        # The id the switcher carries, changed in the page to a child of another family.
        driver.execute_script(
            "var s = document.getElementById('dite'); s.options[s.selectedIndex].value = "
            "arguments[0];", foreign)
        driver.find_element(By.XPATH, "//form[@action='/dite']//button[text()='Zobrazit']").click()
        page_says(driver, "body", "Tohoto strávníka nemáte na svém účtu.")
        driver.get(base + "/mesic")
        page_says(driver, "h1", "Objednávky")
        assert shown_child(driver) == second, shown_child(driver)
        print("ok")
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
